// The serial Wi-Fi module behind a logger's USB link: transparent until "+++" and "a" put it in
// command mode, then AT commands that set and read its settings.
#pragma once

#include <string>
#include <vector>

namespace loggersim {

class SerialWifiModule {
public:
    struct Settings {
        std::string workMode = "STA"; // STA or AP
        std::string ssid = "FieldNet";
        std::string keyFormat = "WPA2PSK"; // OPEN, SHARED, WPAPSK, WPA2PSK
        std::string keyAlgorithm = "AES";  // NONE, WEP-A, TKIP, AES
        std::string key = "fieldnet2024";
        std::string addressMode = "DHCP"; // DHCP or STATIC
        std::string ip = "192.168.1.50";
        std::string mask = "255.255.255.0";
        std::string gateway = "192.168.1.1";
        std::string domain;
        std::string netProtocol = "TCP"; // TCP or UDP
        std::string netMode = "Client";  // Server or Client
        std::string netPort = "6001";
        std::string netIp = "192.168.1.10";
        std::string tcpTimeout = "300";
        std::string secondLink = "off"; // "on" or "off"
        std::string secondIp = "192.168.1.11";
        std::string secondPort = "6002";
        std::string secondTimeout = "300";
        // Lines after "+ok=" of a scan: the header line starts with "Ch".
        std::vector<std::string> scanLines = {"Ch,SSID,BSSID,Security,Indicator",
                                              "1,FieldNet,00:1a:2b:3c:4d:5e,WPA2PSK/AES,82",
                                              "6,Workshop,00:1a:2b:3c:4d:60,WPAPSK/TKIP,47"};
    };

    // One piece of the module's answer, sent after waiting delayMs.
    struct Piece {
        std::string bytes;
        int delayMs = 0;
    };

    enum class Mode { Transparent, AwaitingConfirm, Command };

    // Takes bytes from the host and returns what the module answers, in order.
    std::vector<Piece> Feed(const std::string& bytes);
    // Power cycle: back to transparent mode with the settings kept.
    void Restart();

    Mode CurrentMode() const { return m_mode; }
    Settings& GetSettings() { return m_settings; }
    const Settings& GetSettings() const { return m_settings; }

    // Echo each AT command before its answer, as modules do with echo on.
    void SetEcho(bool on) { m_echo = on; }
    // The next `count` "AT+WMODE=STA" are refused with their echo and "+ERR=-1".
    void SetRefuseWorkMode(int count) { m_refuseWorkMode = count; }
    // Pause before the scan result (a scan takes the module a while).
    void SetScanDelayMs(int ms) { m_scanDelayMs = ms; }

private:
    std::vector<Piece> RunCommand(const std::string& line);

    Settings m_settings;
    Mode m_mode = Mode::Transparent;
    std::string m_buffer;
    bool m_echo = false;
    int m_refuseWorkMode = 0;
    int m_scanDelayMs = 800;
};

} // namespace loggersim
