/*
 * Plays a Wi-Fi module's command interface without hardware. Feed adds the host's bytes to
 * m_buffer and consumes them according to m_mode, so escapes and command lines may arrive split
 * over several calls. The host must send "+++", wait for "a" and confirm with "a" before AT lines
 * are obeyed; each complete line then goes to RunCommand, which reads or changes m_settings and
 * may itself switch the mode back. Answers are collected as pieces with delays for the caller to
 * send, so nothing here sleeps or writes. No lock is taken here either, so calls on one object
 * must be serialized by its owner.
 */
#include "tools/loggersim/SerialWifiModule.h"

#include <algorithm>
#include <cctype>

namespace loggersim {

namespace {

// The empty line after the text marks the end of an answer.
constexpr const char* kOk = "+ok\r\n\r\n";
constexpr const char* kError = "+ERR=-1\r\n\r\n";
constexpr std::size_t kMaxLine = 1024;

std::string Upper(std::string s) {
    // The parameter is unsigned char because toupper has undefined behaviour for negative char
    // values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Empty fields are kept: "a,,b" gives three parts and an empty string gives one empty part.
// RunCommand relies on this when it reads args[0] without checking the size.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = s.find(',', start);
        parts.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

bool IsNumber(const std::string& s, int lo, int hi) {
    // At most six digits keeps std::stoi from overflowing or throwing. Signs and blanks are
    // refused; leading zeros pass, so "000080" counts as 80.
    if (s.empty() || s.size() > 6 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int v = std::stoi(s);
    return v >= lo && v <= hi;
}

std::string Value(const std::string& v) {
    return "+ok=" + v + "\r\n\r\n";
}

} // namespace

void SerialWifiModule::Restart() {
    m_mode = Mode::Transparent;
    // An unfinished line or half an escape must not survive into the new transparent session.
    m_buffer.clear();
}

std::vector<SerialWifiModule::Piece> SerialWifiModule::Feed(const std::string& bytes) {
    std::vector<Piece> out;
    m_buffer += bytes;
    while (!m_buffer.empty()) {
        if (m_mode == Mode::Transparent) {
            // Data in transparent mode would go out to the network; only the escape matters here.
            const std::size_t escape = m_buffer.find("+++");
            if (escape == std::string::npos) {
                // Keep a tail that may be the start of "+++".
                const std::size_t keep =
                    m_buffer.size() >= 2 && m_buffer.compare(m_buffer.size() - 2, 2, "++") == 0 ? 2
                    : m_buffer.back() == '+'                                                    ? 1
                                                                                                : 0;
                // With "ab++" two bytes go and "++" stays, so a "+" in the next call still
                // completes the escape.
                m_buffer.erase(0, m_buffer.size() - keep);
                break;
            }
            m_buffer.erase(0, escape + 3);
            m_mode = Mode::AwaitingConfirm;
            out.push_back({"a", 0});
            continue;
        }
        if (m_mode == Mode::AwaitingConfirm) {
            if (m_buffer[0] == 'a') {
                m_buffer.erase(0, 1);
                m_mode = Mode::Command;
                out.push_back({"+ok", 0});
                continue;
            }
            // Anything else: the escape was not confirmed.
            m_mode = Mode::Transparent;
            // The byte is left in the buffer and looked at again as transparent data, since it may
            // begin a new "+++".
            continue;
        }
        // Command mode.
        if (m_buffer.compare(0, 3, "+++") == 0) {
            m_buffer.erase(0, 3);
            out.push_back({"+++", 0});
            continue;
        }
        // The second character decides because commands may be written in lower case: "at+z" must
        // stay a command.
        if (m_buffer[0] == 'a' && (m_buffer.size() == 1 || (m_buffer[1] != 't' && m_buffer[1] != 'T'))) {
            // A late confirmation while already in command mode.
            m_buffer.erase(0, 1);
            out.push_back({"+ok", 0});
            continue;
        }
        // Also takes the "\n" of a "\r\n" ending, as only the "\r" is removed together with the
        // line.
        if (m_buffer[0] == '\r' || m_buffer[0] == '\n') {
            m_buffer.erase(0, 1);
            continue;
        }
        const std::size_t end = m_buffer.find_first_of("\r\n");
        if (end == std::string::npos) {
            if (m_buffer.size() > kMaxLine) { // a line that never ends is noise
                m_buffer.clear();
                out.push_back({kError, 0});
            }
            break;
        }
        const std::string line = m_buffer.substr(0, end);
        // The line is copied and removed before it runs, because the command may clear m_buffer or
        // change m_mode. The loop then treats the remaining bytes by the new mode.
        m_buffer.erase(0, end + 1);
        for (Piece& p : RunCommand(line))
            out.push_back(std::move(p));
    }
    return out;
}

std::vector<SerialWifiModule::Piece> SerialWifiModule::RunCommand(const std::string& line) {
    std::vector<Piece> out;
    const std::string echo = line + "\r\n";
    // Adds to the shared `out` and returns a copy of it. The echo is a piece of its own without
    // delay, so a delay falls between echo and result.
    auto answer = [&](const std::string& text, int delayMs = 0) {
        if (m_echo) {
            out.push_back({echo, 0});
        }
        out.push_back({text, delayMs});
        return out;
    };

    // Only the first "=" separates, so an SSID such as "a=b" arrives whole. A missing "=" means
    // read; "=" with nothing after it is a set with an empty value.
    const std::size_t eq = line.find('=');
    const std::string name = Upper(line.substr(0, eq));
    const bool set = eq != std::string::npos;
    const std::string arg = set ? line.substr(eq + 1) : std::string();
    const std::vector<std::string> args = Split(arg);
    Settings& s = m_settings;

    if (name == "AT+WMODE") {
        if (!set)
            return answer(Value(s.workMode));
        const std::string mode = Upper(arg);
        if (mode != "STA" && mode != "AP")
            return answer(kError);
        // Reads and "AP" don't use up the count: with 1 left, "AP" is accepted, the next "STA"
        // refused and the one after it taken.
        if (mode == "STA" && m_refuseWorkMode > 0) {
            --m_refuseWorkMode;
            out.push_back({echo + kError, 0}); // a refusal comes with the echo whatever the echo setting
            return out;
        }
        s.workMode = mode;
        return answer(kOk);
    }
    if (name == "AT+WSSSID") {
        if (!set)
            return answer(Value(s.ssid));
        if (arg.empty() || arg.size() > 32)
            return answer(kError);
        s.ssid = arg;
        return answer(kOk);
    }
    if (name == "AT+WSKEY") {
        if (!set) {
            if (Upper(s.keyAlgorithm) == "NONE")
                return answer(Value(s.keyFormat + "," + s.keyAlgorithm));
            return answer(Value(s.keyFormat + "," + s.keyAlgorithm + "," + s.key));
        }
        const std::string format = Upper(args[0]);
        const std::string algorithm = args.size() > 1 ? Upper(args[1]) : "";
        // The open network takes exactly two fields; the old key is cleared so that it can't
        // linger beside "NONE".
        if (format == "OPEN" && algorithm == "NONE" && args.size() == 2) {
            s.keyFormat = format;
            s.keyAlgorithm = algorithm;
            s.key.clear();
            return answer(kOk);
        }
        // A key containing a comma splits into more fields and is refused here.
        if (args.size() != 3)
            return answer(kError);
        const std::string& key = args[2];
        bool ok = false;
        if ((format == "OPEN" || format == "SHARED") && algorithm == "WEP-A")
            ok = key.size() == 5 || key.size() == 13;
        else if ((format == "WPAPSK" || format == "WPA2PSK") && (algorithm == "TKIP" || algorithm == "AES"))
            ok = key.size() >= 8 && key.size() <= 63;
        // Settings are stored only after all checks, so a refused command leaves the previous
        // format, algorithm and key together.
        if (!ok)
            return answer(kError);
        s.keyFormat = format;
        s.keyAlgorithm = algorithm;
        s.key = key;
        return answer(kOk);
    }
    if (name == "AT+WANN") {
        if (!set)
            return answer(Value(s.addressMode + "," + s.ip + "," + s.mask + "," + s.gateway));
        const std::string mode = Upper(args[0]);
        if (mode == "DHCP") {
            s.addressMode = mode; // the addresses stay those of the last lease
            return answer(kOk);
        }
        if (mode != "STATIC" || args.size() < 4 || args[1].empty() || args[2].empty() || args[3].empty())
            return answer(kError);
        s.addressMode = mode;
        s.ip = args[1];
        s.mask = args[2];
        s.gateway = args[3];
        // Leaving out the fifth field empties the domain rather than keeping the old one.
        s.domain = args.size() > 4 ? args[4] : "";
        return answer(kOk);
    }
    if (name == "AT+NETP") {
        if (!set)
            return answer(Value(s.netProtocol + "," + s.netMode + "," + s.netPort + "," + s.netIp));
        if (args.size() != 4)
            return answer(kError);
        const std::string protocol = Upper(args[0]);
        const std::string mode = Upper(args[1]);
        if ((protocol != "TCP" && protocol != "UDP") || (mode != "SERVER" && mode != "CLIENT") ||
            !IsNumber(args[2], 0, 65535) || (mode == "SERVER" && protocol == "UDP"))
            return answer(kError, 0);
        s.netProtocol = protocol;
        s.netMode = mode == "SERVER" ? "Server" : "Client";
        // Converting to a number and back drops leading zeros: "06001" is stored and read back as
        // "6001".
        s.netPort = std::to_string(std::stoi(args[2]));
        s.netIp = args[3];
        return answer(kOk);
    }
    // Callers compute `valid` even for a read, where the empty argument makes it false; the read
    // is therefore answered before it is tested. The value is stored as typed, leading zeros
    // included.
    auto simple = [&](std::string& field, bool valid) {
        if (!set)
            return answer(Value(field));
        if (!valid)
            return answer(kError);
        field = arg;
        return answer(kOk);
    };
    if (name == "AT+TCPTO")
        return simple(s.tcpTimeout, IsNumber(arg, 0, 600));
    if (name == "AT+TCPTOB")
        return simple(s.secondTimeout, IsNumber(arg, 0, 600));
    if (name == "AT+TCPPTB")
        return simple(s.secondPort, IsNumber(arg, 0, 65535));
    if (name == "AT+TCPADDB")
        return simple(s.secondIp, !arg.empty());
    if (name == "AT+TCPB") {
        if (!set)
            return answer(Value(s.secondLink));
        const std::string v = Upper(arg);
        if (v != "ON" && v != "OFF")
            return answer(kError);
        s.secondLink = v == "ON" ? "on" : "off";
        return answer(kOk);
    }
    if (name == "AT+WSCAN" && !set) {
        std::string text = "+ok=\r\n";
        for (const std::string& l : s.scanLines)
            text += l + "\r\n";
        text += "\r\n";
        return answer(text, m_scanDelayMs);
    }
    if (name == "AT+ENTM" && !set) {
        m_mode = Mode::Transparent;
        return answer(kOk);
    }
    if (name == "AT+Z" && !set) {
        // The answer must be collected first, but Restart leaves `out` alone, so it is still sent.
        // Commands that arrived behind this one in the same bytes are dropped with the buffer.
        answer(kOk);
        Restart();
        return out;
    }
    // Reached by unknown names, and by a scan, "AT+ENTM" or "AT+Z" written with "=".
    return answer(kError);
}

} // namespace loggersim
