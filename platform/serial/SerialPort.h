// The serial-port control of the setup tools: a port number, a settings text, RTS, open and close,
// output, input of whatever has arrived, and a receive event on the UI thread.
#pragma once

#include "platform/serial/SerialSettings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QSocketNotifier;

namespace plat {

class SerialPort {
public:
    // Event codes as the programs read them from CommEvent.
    static constexpr int CommEventNone = 0;
    static constexpr int CommEventReceive = 2;
    static constexpr int CommEventCarrierLost = 5; // the device went away (unplugged, far end closed)

    enum class Error {
        None,
        NoSuchPort,
        PortBusy,
        AccessDenied,
        OpenFailed,
        BadSettings,
        NotOpen,
        WriteFailed
    };

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Port number (1 for COM1). Changing it while open is refused (false), as the control does.
    bool SetCommPort(int port);
    int CommPort() const { return m_port; }

    // Takes effect at once on an open port. A malformed text is refused and the old settings stay.
    bool SetSettings(const std::string& text);
    std::string Settings() const { return m_settings.ToString(); }

    void SetRTSEnable(bool on);
    bool RTSEnable() const { return m_rts; }

    // Opens the device of CommPort exclusively (no second opener, in this process or another).
    // False with Error() and ErrorText() set when the port is missing, busy or cannot be set up.
    bool Open();
    // Opens a device file directly, bypassing the port-number mapping.
    bool OpenDevice(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd.load() >= 0; }
    // The device file of the open port (empty when closed).
    const std::string& DevicePath() const { return m_path; }

    // Writes every byte (waits while the device's buffer is full, at most a few seconds). Safe to
    // call from one worker thread while the UI thread reads.
    bool Output(const std::string& bytes);

    // All bytes received since the previous call; never blocks.
    std::string Input();
    // Bytes that Input() would return now, without taking them.
    std::size_t InBufferCount();

    // The last event: CommEventReceive after bytes arrived, CommEventCarrierLost once the device
    // went away.
    int CommEvent() const { return m_commEvent; }
    // True once a read or write found the device gone (hang-up, unplugged, read or write error);
    // the port stays open until closed, but nothing more crosses it. Cleared by the next open.
    bool DeviceLost() const { return m_lost; }
    // Called on the UI thread (the thread that opened the port) when bytes arrive or the device goes
    // away; CommEvent() tells which. Another Qt event loop turn is needed for the next call.
    void SetOnComm(std::function<void()> handler) { m_onComm = std::move(handler); }

    Error LastError() const;
    std::string ErrorText() const;

private:
    bool Fail(Error error, const std::string& text);
    bool ApplySettings();
    void ApplyRts();
    void OnReadable();
    // Moves whatever the device holds into m_pending; false when the device went away.
    bool DrainDevice();

    int m_port = 1;
    SerialSettings m_settings;
    bool m_rts = false;
    std::atomic<int> m_fd{-1};
    std::atomic<bool> m_lost{false};
    std::string m_path;
    int m_commEvent = CommEventNone;
    std::function<void()> m_onComm;
    bool m_inCallback = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::mutex m_writeMutex;
    std::mutex m_readMutex;
    std::string m_pending; // read from the device by the notifier, not yet taken by Input()
    mutable std::mutex m_errorMutex;
    Error m_error = Error::None;
    std::string m_errorText;
};

} // namespace plat
