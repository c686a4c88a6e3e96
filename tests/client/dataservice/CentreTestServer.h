// A small data service on loopback (ephemeral port) for the data-service tests: for each
// connection it reads the request text, asks the script what to answer, sends the reply in
// the pieces given (with a pause between, so each arrives in a read of its own), and closes, or
// stays silent when told to.
#pragma once

#include "platform/net/TcpListener.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace centretest {

struct Reply {
    std::vector<std::string> pieces;
    bool close = true; // false: say nothing more and keep the connection open
};

class CentreTestServer {
public:
    using Script = std::function<Reply(const std::string& request)>;

    explicit CentreTestServer(Script script, int gapMs = 60) : m_script(std::move(script)), m_gapMs(gapMs) {
        m_listener.Listen("127.0.0.1", 0);
        m_thread = std::thread([this] { Run(); });
    }
    // A server that answers every request with the same pieces.
    explicit CentreTestServer(std::vector<std::string> pieces, bool close = true)
        : CentreTestServer([pieces, close](const std::string&) {
              return Reply{pieces, close};
          }) {}
    ~CentreTestServer() {
        m_stop = true;
        m_listener.Stop();
        {
            std::lock_guard lock(m_mutex);
            for (auto* c : m_open)
                c->Stop();
        }
        m_thread.join();
    }

    uint16_t Port() const { return m_listener.LocalPort(); }
    std::string PortText() const { return std::to_string(Port()); }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void Run() {
        while (!m_stop) {
            plat::NetStatus status;
            auto connection = m_listener.Accept(&status, 200);
            if (!connection)
                continue;
            {
                std::lock_guard lock(m_mutex);
                m_open.push_back(connection.get());
            }
            connection->SetNoDelay(true);
            connection->SetReceiveTimeout(2000);
            std::string request, piece;
            // Every request holds two "$".
            while (std::count(request.begin(), request.end(), '$') < 2 &&
                   connection->Receive(piece, 4096) == plat::NetStatus::Ok)
                request += piece;
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            const Reply reply = m_script(request);
            for (const std::string& p : reply.pieces) {
                if (m_stop)
                    break;
                connection->Send(p);
                std::this_thread::sleep_for(std::chrono::milliseconds(m_gapMs));
            }
            if (!reply.close) {
                // Silent until the test ends.
                connection->SetReceiveTimeout(100);
                while (!m_stop && connection->Receive(piece, 4096) != plat::NetStatus::Closed)
                    ;
            }
            std::lock_guard lock(m_mutex);
            m_open.clear();
        }
    }

    Script m_script;
    int m_gapMs;
    plat::TcpListener m_listener;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<plat::TcpConnection*> m_open;
    std::thread m_thread;
};

} // namespace centretest
