// One queued relay command (RelayCommandMap holds at most one per logger).
#pragma once

#include <cstdint>
#include <string>

struct RelayCommand {
    // The texts the command list shows for m_status.
    enum Status { Wait = 0, Sending = 1, Succeed = 2, Fail = 3, TimeOut = 4 };

    std::string m_deviceId; // also the map key
    std::string m_channelCode;
    std::string m_commandText; // "%s#O%s:%d#": setup password, relay number, 1 on / 0 off
    std::string m_setupPassword;
    std::string m_deviceIp;
    std::string m_devicePort;
    std::string m_dataType;
    int m_spare1 = 0;
    int m_status = Wait;
    int m_command = 0; // 1 on, 0 off
    int m_spare2 = 0;
    int m_spare3 = 0;
    std::uint8_t m_spare4 = 0;
    int m_spare5 = 0;
};

// The status text of the command list; empty for an unknown status.
const char* RelayStatusText(int status);
