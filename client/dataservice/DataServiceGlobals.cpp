/*
 * Defines the shared objects once; the record count starts out as unknown.
 */
#include "client/dataservice/DataServiceGlobals.h"

std::atomic<bool> g_CentreBusy{false};
std::atomic<int> g_CentreRecordCount{-1};
std::atomic<unsigned> g_CentreTransfersEnded{0};
Guarded<HostMailAccountRecord> HostMailAccount;
Guarded<std::string> AlarmRecipients;
