#include "client/dataservice/DataServiceGlobals.h"

std::atomic<bool> g_CentreBusy{false};
std::atomic<int> g_CentreRecordCount{-1};
std::atomic<unsigned> g_CentreTransfersEnded{0};
Guarded<HostMailAccountRecord> HostMailAccount;
Guarded<std::string> AlarmRecipients;

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f ||
            std::string("/\\:*?\"<>|$").find(static_cast<char>(c)) != std::string::npos)
            return false;
    return true;
}
