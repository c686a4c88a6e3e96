// The serial side of a simulated logger: holds the far end of a pseudo-terminal pair, splits what
// the setup tool writes into commands, switches the link between the logger and its Wi-Fi module
// ("#TORTU#", "#TOWIF#"), and sends the answers with the faults asked for.
#pragma once

#include "tools/loggersim/SerialWifiModule.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace loggersim {

class SerialLogger {
public:
    enum class Link { Logger, Module };

    // How the logger misbehaves; applies to every answer (the logger's and the module's).
    struct Faults {
        int replyDelayMs = 0; // wait this long before answering
        int splitPieces = 1;  // send each answer in this many pieces ...
        int splitGapMs = 0;   // ... this far apart
        bool garbage = false; // send garbageBytes in place of each answer
        std::string garbageBytes = std::string("\x15\xfe#?\x00"
                                               "ERR~~",
                                               10);
        bool silent = false; // read commands and answer nothing
        int count = -1;      // the faults apply to this many answers, then clear (-1: until changed)
        int after = 0;       // ... starting after this many answers were sent without them
    };

    SerialLogger();
    virtual ~SerialLogger();
    SerialLogger(const SerialLogger&) = delete;
    SerialLogger& operator=(const SerialLogger&) = delete;

    // Creates the pseudo-terminal pair and starts answering. Returns the device file the setup tool
    // opens (such as "/dev/pts/7"); empty on failure.
    std::string Start();
    void Stop();
    bool Running() const { return m_running; }
    std::string SlavePath() const;

    // Sets "COMn=<slave path>" in section [Ports] of SerialPorts.ini in `folder`, so that port n
    // of a program run from that folder reaches this logger; the file's other lines are kept.
    // False when not started or not written.
    bool WritePortMapping(int comPort, const std::string& folder) const;
    // Takes that line out again, unless it now names another device (also after Stop).
    bool RemovePortMapping(int comPort, const std::string& folder) const;

    void SetFaults(const Faults& faults);
    void ClearFaults() { SetFaults(Faults{}); }
    Faults GetFaults() const;

    // The next answer to a logger command containing `commandPart` is `answer` (none when empty),
    // whatever the logger would say; the command still takes effect.
    void ReplaceNextAnswer(const std::string& commandPart, const std::string& answer);

    Link CurrentLink() const;
    SerialWifiModule::Settings ModuleSettings() const;
    void SetModuleSettings(const SerialWifiModule::Settings& settings);
    SerialWifiModule::Mode ModuleMode() const;
    void SetModuleEcho(bool on);
    void SetModuleRefuseWorkMode(int count);
    void SetModuleScanDelayMs(int ms);

    // Every command the logger and its module took, in order (logger commands without line end).
    std::vector<std::string> Received() const;
    void ClearReceived();
    // Waits until at least `count` commands were taken; false after `timeout`.
    bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const;
    // Answers sent so far (after faults), for tests that check what crossed the wire.
    std::size_t AnswersSent() const;

protected:
    // One whole command for the logger itself (credential, '#', word, '#'), with m_mutex held.
    // Returns the answer; empty for none.
    virtual std::string Answer(const std::string& command) = 0;
    // The logger restarts its Wi-Fi module (m_mutex held).
    void RestartModule() { m_module.Restart(); }
    const SerialWifiModule::Settings& ModuleSettingsLocked() const { return m_module.GetSettings(); }

    mutable std::mutex m_mutex;

private:
    struct Outgoing {
        std::string bytes;
        int delayMs = 0;
    };

    void Run();
    // Splits m_input into commands and collects their answers (m_mutex held).
    void TakeInput(std::vector<Outgoing>& out);
    void TakeLoggerInput(std::vector<Outgoing>& out);
    void Send(const std::vector<Outgoing>& answers);
    bool WriteAll(const std::string& bytes);
    // Sleeps unless stopped first; false when stopped.
    bool Pause(int ms);
    void Record(const std::string& command);

    int m_master = -1;
    int m_slaveHold = -1;
    int m_wake[2] = {-1, -1};
    std::string m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseCv;

    Link m_link = Link::Logger;
    SerialWifiModule m_module;
    std::string m_input;
    Faults m_faults;
    std::vector<std::pair<std::string, std::string>> m_replaced;
    std::vector<std::string> m_received;
    mutable std::condition_variable m_receivedCv;
    std::size_t m_answersSent = 0;
};

} // namespace loggersim
