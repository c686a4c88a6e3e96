// Test helpers: a plain blocking loopback client socket, a free loopback port, and a wait
// that keeps the event loop turning. The waits end as soon as what they wait for is there; their
// deadlines are long, for a machine busy with other suites.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace centretest {

class TestClient {
public:
    TestClient() = default;
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Connect(uint16_t port);
    // The socket now, the connection later: connecting needs no new descriptor.
    bool Prepare();
    bool ConnectPrepared(uint16_t port);
    bool Send(const std::string& bytes);
    // Reads until `bytes` bytes have come or `ms` passed; returns what came, never more than
    // `bytes` (what follows stays for the next read).
    std::string Read(std::size_t bytes, int ms = 20000);
    // True when the server closed the connection within `ms` (data that came first is dropped).
    bool ClosedByServer(int ms = 20000);
    uint16_t LocalPort() const;
    void Close();
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// A loopback port that was free a moment ago.
uint16_t FreeLoopbackPort();
// Processes Qt events until `done` or `ms` passed; returns done().
bool ProcessUntil(const std::function<bool()>& done, int ms = 20000);

// A live frame with the given device ID and header code.
std::string LiveFrame(const std::string& id, const std::string& code = "123");
// A live frame that tells the logger and its count apart from every other.
std::string NumberedFrame(int logger, int count);
// How often each text of the data logs in `folder` (every Data_logs_ file, and the files named
// in `more`) stands as the frame of a record; false in `whole` when a record is broken.
std::map<std::string, int> LoggedFrames(const std::string& folder, bool* whole = nullptr,
                                        const std::vector<std::string>& more = {});

} // namespace centretest
