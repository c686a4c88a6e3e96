// A logger whose answer to each record request comes from a script: given the requested
// YYMMDDHHMM it returns the reply, or nothing to stay silent. It takes one connection and counts
// the requests it read.
#pragma once

#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class ScriptedRecordLogger {
public:
    using Script = std::function<std::string(const std::string& requested)>;
    explicit ScriptedRecordLogger(Script script) : m_script(std::move(script)) {
        EXPECT_EQ(m_listener.Listen("127.0.0.1", 0), plat::NetStatus::Ok);
        m_thread = std::thread([this] {
            auto connection = m_listener.Accept();
            if (!connection)
                return;
            {
                std::lock_guard lock(m_mutex);
                m_connection = connection.get();
            }
            std::string bytes;
            while (connection->Receive(bytes) == plat::NetStatus::Ok) {
                const std::size_t at = bytes.find("#REDEEM");
                if (at == std::string::npos)
                    continue;
                ++requests;
                const std::string reply = m_script(bytes.substr(at + 7, 10));
                if (!reply.empty())
                    connection->Send(reply);
            }
            std::lock_guard lock(m_mutex);
            m_connection = nullptr;
        });
    }
    // Answers from a table of requested time -> reply; silent for a time not in it.
    explicit ScriptedRecordLogger(std::map<std::string, std::string> table)
        : ScriptedRecordLogger([table = std::move(table)](const std::string& requested) {
              auto it = table.find(requested);
              return it == table.end() ? std::string() : it->second;
          }) {}
    ~ScriptedRecordLogger() {
        m_listener.Stop();
        {
            std::lock_guard lock(m_mutex);
            if (m_connection)
                m_connection->Stop();
        }
        m_thread.join();
    }
    uint16_t Port() const { return m_listener.LocalPort(); }
    std::atomic<int> requests{0};

private:
    Script m_script;
    plat::TcpListener m_listener;
    std::mutex m_mutex;
    plat::TcpConnection* m_connection = nullptr;
    std::thread m_thread;
};
