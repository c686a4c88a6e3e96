// The Wi-Fi module fields that both setup tools' network pages show: what a read reply puts into
// them, their choice rules, and the checks and texts of the set commands. Each tool keeps its own
// layout and control numbers, how a command leaves, and how it guards a typed value.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CSetupPage;

inline constexpr const char* ServerModeEntry = "Server [Corvane - Active]";
inline constexpr const char* ClientModeEntry = "Client [Corvane - Passive]";

// The typed fields that go into a module command.
enum class ModuleField { Ssid, Key, Ip, Mask, Gateway, Domain, ServerPort, ServerIp };

// The controls of the page, by the numbers of the tool's template.
struct WifiModuleControls {
    int ssid, setSsid, format, algorithm, key, setKey;
    int dhcp, ip, mask, gateway, domain, setAddress;
    int mode, protocol, serverIp, serverPort, setNetwork;
    int tcpTimeout, setTcpTimeout;
    int scanList;
    // Enabled only in client mode: the server IP and whatever belongs with it.
    std::vector<int> clientOnly;
};

// Where the two tools' pages behave differently.
struct WifiModuleRules {
    // Scan entries trimmed of blanks with the empty ones dropped; else only the LF that starts a
    // piece after a CR is taken off.
    bool trimScanEntries = false;
    // The key is guarded right after the choices are checked (also where it is not sent); else
    // after its length rules, and only when it goes out.
    bool keyGuardedFirst = false;
    // The number that a time-out text starts with.
    long (*leadingNumber)(const std::string& text) = nullptr;
};

// One module reply as the parser reads it.
struct ModuleReply {
    std::string text;  // trimmed for the reads
    bool hasValue;     // holds "+ok="
    std::string value; // what follows the first "+ok="
};

class WifiModuleForm {
public:
    // True when the typed value may go out; otherwise the guard has told the user why not.
    using Guard = std::function<bool(ModuleField field, const std::string& value)>;
    using Send = std::function<void(int commandId, const std::string& text)>;

    WifiModuleForm(CSetupPage& page, WifiModuleControls controls, WifiModuleRules rules, Guard guard,
                   Send send);

    // Connects the set buttons and the choice rules of the drop-downs.
    void Wire();

    static ModuleReply Read(int commandId, const std::string& raw);
    static bool Contains(const std::string& text, const char* part);

    // Reads a reply of the dialogue's shared commands into the fields: false when `commandId` is
    // not one of them; else `result` is -1 when the reply does not carry what the command asks for.
    bool ParseReply(int commandId, const std::string& raw, int& result);

    // Empties the choices, edits and scan list of the shared fields.
    void ClearFields();
    void FillAlgorithms(const std::string& format);
    // Selects `item` in a drop-down; an empty text selects nothing.
    void Choose(int comboId, const std::string& item);

    void SetSsid();
    void SetKey();
    void SetAddress();
    void SetNetwork();
    void SetTcpTimeout();
    // Checks a time-out edit (empty, 0 to 600) and gives its value in decimal.
    bool CheckTimeout(int editId, const std::string& emptyText, std::string& value);
    // A double-clicked scan entry: its network name becomes the SSID.
    void TakeScanEntry(const std::string& entry);

private:
    void OnFormatChange();
    void OnDhcpChange();
    void OnModeChange();
    void OnProtocolChange();
    void Refuse(const std::string& text);
    void AddScanEntries(const std::string& reply);

    CSetupPage& m_page;
    WifiModuleControls m_ids;
    WifiModuleRules m_rules;
    Guard m_guard;
    Send m_send;
};
