/*
 * Drives a serial device through a non-blocking descriptor. Open() turns the port number into a
 * path, and OpenDevice() locks the device, applies settings and RTS and sets up a Qt notifier.
 * From then on OnReadable() moves arriving bytes into m_pending and calls the handler, and Input()
 * takes them out. m_fd is -1 while the port is closed, and IsOpen() rests on that alone. Separate
 * mutexes guard writing, m_pending and the error pair, so a slow Output() does not hold up
 * reading.
 */
#include "platform/serial/SerialPort.h"

#include "platform/serial/SerialDevices.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {

std::string PortName(int port) {
    return "COM" + std::to_string(port);
}

} // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() {
    Close();
}

// Records code and text under one lock and returns false, so that a failing method can end with a
// single return statement. OpenDevice() also calls it with Error::None to wipe the previous error.
bool SerialPort::Fail(Error error, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_errorMutex);
    m_error = error;
    m_errorText = text;
    return false;
}

SerialPort::Error SerialPort::LastError() const {
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

std::string SerialPort::ErrorText() const {
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_errorText;
}

bool SerialPort::SetCommPort(int port) {
    if (IsOpen())
        return Fail(Error::OpenFailed, PortName(m_port) + " is open; close it before changing the port");
    m_port = port;
    return true;
}

bool SerialPort::SetSettings(const std::string& text) {
    SerialSettings parsed;
    std::string why;
    if (!SerialSettings::Parse(text, parsed, &why))
        return Fail(Error::BadSettings, why);
    m_settings = parsed;
    return IsOpen() ? ApplySettings() : true;
}

void SerialPort::SetRTSEnable(bool on) {
    m_rts = on;
    if (IsOpen())
        ApplyRts();
}

bool SerialPort::Open() {
    if (IsOpen())
        return Fail(Error::PortBusy, PortName(m_port) + " is already open");
    const std::string path = SerialDeviceForPort(m_port);
    if (path.empty())
        return Fail(Error::NoSuchPort, PortName(m_port) + ": no such serial port on this computer");
    if (!OpenDevice(path)) {
        // Fail() would lock the same non-recursive mutex again, so the text is extended in place;
        // the error code that OpenDevice() set stays.
        std::lock_guard<std::mutex> lock(m_errorMutex);
        m_errorText = PortName(m_port) + " (" + path + "): " + m_errorText;
        return false;
    }
    return true;
}

bool SerialPort::OpenDevice(const std::string& path) {
    if (IsOpen())
        return Fail(Error::PortBusy, "the port is already open");
    // O_NONBLOCK keeps the open from waiting for a carrier, and DrainDevice() and Output() count
    // on EAGAIN in place of a blocking call. O_NOCTTY keeps the device from becoming the
    // controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENXIO || e == ENODEV || e == EIO)
            return Fail(Error::NoSuchPort, "no such serial port");
        if (e == EBUSY)
            return Fail(Error::PortBusy, "the port is in use by another program");
        if (e == EACCES || e == EPERM)
            return Fail(Error::AccessDenied, "access denied (is the user in the dialout group?)");
        return Fail(Error::OpenFailed, std::strerror(e));
    }
    // TIOCEXCL stops other non-root openers; the flock also stops root and other instances that
    // open the same device first, so a second program never shares the logger's link.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Fail(Error::PortBusy, "the port is in use by another program");
    }
    if (!isatty(fd)) {
        ::close(fd);
        return Fail(Error::OpenFailed, "not a serial device");
    }
    ::ioctl(fd, TIOCEXCL);
    // ApplySettings() and ApplyRts() work on m_fd, so it is set before them; a failure after this
    // point has to go through Close().
    m_fd = fd;
    m_path = path;
    if (!ApplySettings()) {
        const Error err = LastError();
        const std::string text = ErrorText();
        Close();
        return Fail(err, text);
    }
    ApplyRts();
    tcflush(fd, TCIOFLUSH); // bytes from before the open belong to nobody
    {
        std::lock_guard<std::mutex> lock(m_readMutex);
        m_pending.clear();
    }
    m_commEvent = CommEventNone;
    m_lost = false;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    Fail(Error::None, "");
    return true;
}

void SerialPort::Close() {
    if (m_notifier) {
        // The handler of the notifier's own signal may close the port: delete it later then.
        QSocketNotifier* n = m_notifier.release();
        // The notifier is silenced before the descriptor is closed, since the number may soon
        // belong to another file.
        n->setEnabled(false);
        QObject::disconnect(n, nullptr, nullptr, nullptr);
        if (m_inCallback)
            n->deleteLater();
        else
            delete n;
    }
    // Waits for an Output() in progress, so the descriptor is not closed under a running write.
    // The exchange below makes a second Close() return early.
    std::lock_guard<std::mutex> lock(m_writeMutex);
    const int fd = m_fd.exchange(-1);
    if (fd < 0)
        return;
    // The exclusive flag outlives this descriptor while the far end (a simulator) keeps the
    // device open, so it is dropped explicitly.
    ::ioctl(fd, TIOCNXCL);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    m_path.clear();
    std::lock_guard<std::mutex> readLock(m_readMutex);
    m_pending.clear();
}

// Needs an open port. The current termios is read first because ApplyTo() changes only part of it;
// TCSANOW applies the result without waiting for pending output.
bool SerialPort::ApplySettings() {
    const int fd = m_fd;
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return Fail(Error::OpenFailed, std::string("cannot read the port settings: ") + std::strerror(errno));
    m_settings.ApplyTo(tio);
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return Fail(Error::BadSettings,
                    std::string("cannot apply the port settings: ") + std::strerror(errno));
    return true;
}

void SerialPort::ApplyRts() {
    // Pseudo-terminals have no modem lines; the call then fails harmlessly.
    int bits = TIOCM_RTS;
    ::ioctl(m_fd, m_rts ? TIOCMBIS : TIOCMBIC, &bits);
}

bool SerialPort::Output(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_writeMutex);
    const int fd = m_fd;
    if (fd < 0)
        return Fail(Error::NotOpen, "the port is not open");
    std::size_t done = 0;
    int stalls = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            stalls = 0;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A full output buffer drains at the line's speed; a device that never drains is dead.
            pollfd p{fd, POLLOUT, 0};
            // Five polls that time out after 1000 ms each, with no byte accepted in between, end
            // the call after about 5 seconds; a successful write sets the count back to 0.
            if (::poll(&p, 1, 1000) <= 0 && ++stalls >= 5)
                return Fail(Error::WriteFailed, "the port does not take data");
            continue;
        }
        const int e = errno;
        if (e == EIO || e == ENXIO || e == ENODEV || e == EPIPE)
            m_lost = true;
        return Fail(Error::WriteFailed, std::string("write to the port failed: ") + std::strerror(e));
    }
    return true;
}

// The caller must hold m_readMutex, as m_pending grows here. Reads until the device has nothing
// more; a closed port gives true, since no device was lost.
bool SerialPort::DrainDevice() {
    const int fd = m_fd;
    if (fd < 0)
        return true;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            m_pending.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n == 0) {
            // A raw tty reads 0 bytes both when empty and after a hang-up; poll tells them apart.
            pollfd p{fd, POLLIN, 0};
            return !(::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR)));
        }
        return false; // EIO and the like: the far end is gone
    }
}

std::string SerialPort::Input() {
    std::lock_guard<std::mutex> lock(m_readMutex);
    if (!DrainDevice())
        m_lost = true; // the notifier reports it with its next turn
    std::string out;
    out.swap(m_pending);
    return out;
}

std::size_t SerialPort::InBufferCount() {
    std::lock_guard<std::mutex> lock(m_readMutex);
    DrainDevice();
    return m_pending.size();
}

void SerialPort::OnReadable() {
    bool alive;
    bool fresh;
    {
        std::lock_guard<std::mutex> lock(m_readMutex);
        // With 10 bytes already pending and 4 more drained, the size goes from 10 to 14 and counts
        // as fresh. Bytes that Input() or InBufferCount() pulled in earlier do not, so they raise
        // no receive event of their own.
        const std::size_t before = m_pending.size();
        alive = DrainDevice();
        fresh = m_pending.size() > before;
    }
    if (!alive)
        m_lost = true;
    // m_readMutex is released by now, so the handler can call Input() without a deadlock. The flag
    // makes a Close() inside the handler defer deleting the notifier, which is still emitting its
    // signal.
    m_inCallback = true;
    if (fresh) {
        m_commEvent = CommEventReceive;
        if (m_onComm)
            m_onComm();
    }
    // The receive handler may have closed the port, so both are checked again before the notifier
    // is touched.
    if (!alive && IsOpen() && m_notifier) {
        // A hung-up device stays readable forever; stop watching it and say so once.
        m_notifier->setEnabled(false);
        m_commEvent = CommEventCarrierLost;
        if (m_onComm)
            m_onComm();
    }
    m_inCallback = false;
}

} // namespace plat
