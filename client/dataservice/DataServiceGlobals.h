// State the data pages and the data-service client share across threads.
#pragma once

#include "shared/util/Guarded.h"

#include <atomic>
#include <string>

// A data-service query of the record list page is in progress.
extern std::atomic<bool> g_CentreBusy;
// The count of the last count request; -1 while unknown.
extern std::atomic<int> g_CentreRecordCount;
// Counts the data-service transfers that have ended, so a query can tell that the transfer it
// asked for has ended even when its reply brought no count.
extern std::atomic<unsigned> g_CentreTransfersEnded;

// The setup page's mail account as last loaded from HostE-mail.xml (password in the clear, in
// memory only) and the addresses of UserAlarmE-mail.xml joined with ";"; its alarm e-mail
// thread reads both.
struct HostMailAccountRecord {
    std::string senderAddress;
    std::string server;
    std::string port;
    std::string loginName;
    std::string password;
    std::string loginMethod;
};
extern Guarded<HostMailAccountRecord> HostMailAccount;
extern Guarded<std::string> AlarmRecipients;
