// The serial-port control of a setup tool's main window with the record of the command in
// progress.
#pragma once

#include "platform/serial/SerialPort.h"
#include "setup/common/CommandRecord.h"

#include <string>

namespace plat {
class Window;
}

// Holds the port and the command record together for as long as the object lives. Copying is
// barred, so just one object closes the port.
class CMyComm {
public:
    CMyComm() = default;
    ~CMyComm();
    CMyComm(const CMyComm&) = delete;
    CMyComm& operator=(const CMyComm&) = delete;

    plat::SerialPort& Port() { return m_port; }
    bool PortOpen() const { return m_port.IsOpen(); }

    void SetFirstText(const std::string& text) { m_record.m_firstText = text; }
    void SetPortText(const std::string& text) { m_record.m_portText = text; }
    void SetLastCommandText(const std::string& text) { m_record.m_lastCommand = text; }
    // Returns a copy, a snapshot that later commands do not alter; Record gives access to the live
    // one.
    CommandRecord GetRecord() const { return m_record; }
    CommandRecord& Record() { return m_record; }

    // The owner is merely remembered; the destructor does not delete it.
    void SetOwner(plat::Window* owner) { m_owner = owner; }
    plat::Window* Owner() const { return m_owner; }

private:
    plat::SerialPort m_port;
    CommandRecord m_record;
    plat::Window* m_owner = nullptr;
};
