// The command in progress on one transport of a setup tool: what was written last, under which
// command id, and how its reply was judged.
#pragma once

#include <string>

struct CommandRecord {
    std::string m_firstText;         // emptied when a port opens; read by nothing
    std::string m_lastCommand;       // the text most recently written
    int m_transport = 3;             // 3 the serial-port control, 1 raw serial, 2 datagram socket
    int m_lastAnsweredId = 0;        // id of the last reply a handler accepted
    int m_currentId = 0;             // id of the command written last
    unsigned char m_keepWaiting = 0; // 1 while the progress waits for (more of) a reply
    int m_resultCode = 0;            // the result codes of the protocol; -1 none yet
    std::string m_spareText1;
    std::string m_spareText2;
    std::string m_portText; // "COM" and the port number
};
