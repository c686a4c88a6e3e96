/*
 * Carries Wi-Fi module settings between a page's controls and the text of the module's AT
 * commands. Wire ties buttons and drop-downs to the methods here. A set method reads the controls,
 * refuses missing or unsuitable choices with a message, asks the guard about typed values and
 * passes the finished text to the send callback with a command id. ParseReply takes a reply by its
 * id: replies to reads fill controls, replies to sets just report success. The controls themselves
 * hold the settings, and the algorithm list must be filled for a format before an algorithm can be
 * chosen.
 */
#include "setup/common/WifiModuleForm.h"

#include "platform/ui/Prompt.h"
#include "setup/common/CSetupPage.h"

#include <QComboBox>
#include <QListWidget>

#include <utility>

namespace {

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone ends here; going on would call substr with npos, which throws.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The first `fields` - 1 comma-separated values; the last field holds the rest of the text.
std::vector<std::string> SplitFirst(const std::string& text, std::size_t fields) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Stopping one short of `fields` keeps commas in the last value: "WPA2PSK,AES,a,b" split in 3
    // gives "WPA2PSK", "AES" and "a,b", so a key may contain commas.
    while (parts.size() + 1 < fields) {
        const std::size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            break;
        parts.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    // Runs for an empty text too, so the result has at least one part and callers may use index 0.
    parts.push_back(text.substr(from));
    return parts;
}

// Ids whose replies lose their outer blanks and line ends before they are parsed; text under other
// ids is kept as received.
bool IsTrimmedRead(int id) {
    switch (id) {
    case 6016:
    case 6018:
    case 6020:
    case 6023:
    case 6025:
    case 6027:
    case 6029:
    case 6031:
    case 6033:
    case 6035:
        return true;
    default:
        return false;
    }
}

} // namespace

WifiModuleForm::WifiModuleForm(CSetupPage& page, WifiModuleControls controls, WifiModuleRules rules,
                               Guard guard, Send send)
    : m_page(page), m_ids(std::move(controls)), m_rules(rules), m_guard(std::move(guard)),
      m_send(std::move(send)) {}

void WifiModuleForm::Wire() {
    // The callbacks keep a pointer to this form, so it has to live as long as the page can still
    // deliver these events.
    m_page.OnCommand(m_ids.setSsid, [this] { SetSsid(); });
    m_page.OnCommand(m_ids.setKey, [this] { SetKey(); });
    m_page.OnCommand(m_ids.setAddress, [this] { SetAddress(); });
    m_page.OnCommand(m_ids.setNetwork, [this] { SetNetwork(); });
    m_page.OnCommand(m_ids.setTcpTimeout, [this] { SetTcpTimeout(); });
    m_page.OnNotify(m_ids.format, plat::Notify::SelChange, [this] { OnFormatChange(); });
    m_page.OnNotify(m_ids.dhcp, plat::Notify::SelChange, [this] { OnDhcpChange(); });
    m_page.OnNotify(m_ids.mode, plat::Notify::SelChange, [this] { OnModeChange(); });
    m_page.OnNotify(m_ids.protocol, plat::Notify::SelChange, [this] { OnProtocolChange(); });
}

ModuleReply WifiModuleForm::Read(int commandId, const std::string& raw) {
    // Trimming comes before the search, so a line end after the value does not get into a field:
    // "+ok=Lab" with CR LF behind it gives the value "Lab".
    ModuleReply reply{IsTrimmedRead(commandId) ? Trimmed(raw) : raw, false, std::string()};
    const std::size_t okAt = reply.text.find("+ok=");
    // "+ok=" with nothing behind it still counts as having a value, an empty one.
    reply.hasValue = okAt != std::string::npos;
    if (reply.hasValue)
        reply.value = reply.text.substr(okAt + 4);
    return reply;
}

bool WifiModuleForm::Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

void WifiModuleForm::Refuse(const std::string& text) {
    plat::MessageBox(&m_page, text);
}

void WifiModuleForm::Choose(int comboId, const std::string& item) {
    auto* combo = m_page.ItemAs<QComboBox>(comboId);
    // findText gives -1 for an item the list lacks, so an unknown text clears the selection just
    // as an empty one does. The list has to be filled before this call.
    combo->setCurrentIndex(item.empty() ? -1 : combo->findText(QString::fromStdString(item)));
}

void WifiModuleForm::ClearFields() {
    // This clears the selections but leaves the lists' items in place.
    for (int id : {m_ids.format, m_ids.algorithm, m_ids.dhcp, m_ids.mode, m_ids.protocol})
        m_page.ItemAs<QComboBox>(id)->setCurrentIndex(-1);
    for (int id : {m_ids.ssid, m_ids.key, m_ids.ip, m_ids.mask, m_ids.gateway, m_ids.domain, m_ids.serverIp,
                   m_ids.serverPort, m_ids.tcpTimeout})
        m_page.SetItemText(id, "");
    m_page.ItemAs<QListWidget>(m_ids.scanList)->clear();
}

// Rebuilds the algorithm list to match the format. An empty or unknown format leaves it empty, so
// nothing can be chosen and SetKey refuses to send.
void WifiModuleForm::FillAlgorithms(const std::string& format) {
    auto* combo = m_page.ItemAs<QComboBox>(m_ids.algorithm);
    combo->clear();
    if (format == "OPEN")
        combo->addItems({QStringLiteral("WEB"), QStringLiteral("NONE")});
    else if (format == "SHARED")
        combo->addItem(QStringLiteral("WEB"));
    else if (format == "WPAPSK" || format == "WPA2PSK")
        combo->addItems({QStringLiteral("TKIP"), QStringLiteral("AES")});
    // Qt selects the first item added to an empty drop-down by itself; undoing that makes the
    // user, or a following Choose, pick the algorithm.
    combo->setCurrentIndex(-1);
}

// Sorts a reply by its command id. `result` is left untouched when the id is not handled here, so
// the caller must look at the return value first.
bool WifiModuleForm::ParseReply(int id, const std::string& raw, int& result) {
    const ModuleReply reply = Read(id, raw);
    const std::string& value = reply.value;
    switch (id) {
    case 6016:
    case 6025:
        // Written without a value too: a failed read empties the field, so no old setting stays on
        // show.
        m_page.SetItemText(id == 6016 ? m_ids.ssid : m_ids.tcpTimeout, value);
        result = reply.hasValue ? 0 : -1;
        return true;
    case 6018: {
        result = 0;
        if (!reply.hasValue) {
            Choose(m_ids.format, "");
            Choose(m_ids.algorithm, "");
            m_page.SetItemText(m_ids.key, "");
            result = -1;
            return true;
        }
        const std::vector<std::string> v = SplitFirst(value, 3);
        // A value without a comma names no algorithm; the controls keep what they show and the
        // reply still counts as good.
        if (v.size() == 1)
            return true;
        const std::string& format = v[0];
        if (v.size() == 2) {
            // Format and algorithm only: the key field keeps what it holds.
            if (format == "OPEN") {
                Choose(m_ids.format, "OPEN");
                // The list is filled between the two choices, because the algorithm can be
                // selected only once its item exists.
                FillAlgorithms("OPEN");
                Choose(m_ids.algorithm, v[1] == "NONE" ? "NONE" : "");
            } else {
                Choose(m_ids.format, "");
            }
            return true;
        }
        if (format == "OPEN" || format == "SHARED" || format == "WPAPSK" || format == "WPA2PSK") {
            Choose(m_ids.format, format);
            FillAlgorithms(format);
            const std::string& algorithm = v[1];
            // The module's "WEP-A" appears in the list as "WEB", and SetKey turns it back. An
            // algorithm that does not belong to the format, such as TKIP with OPEN, is not in the
            // list just filled and leaves the choice empty.
            Choose(m_ids.algorithm, algorithm == "WEP-A"                        ? "WEB"
                                    : algorithm == "TKIP" || algorithm == "AES" ? algorithm
                                                                                : "");
            m_page.SetItemText(m_ids.key, v[2]);
        } else {
            Choose(m_ids.format, "");
            Choose(m_ids.algorithm, "");
            m_page.SetItemText(m_ids.key, "");
        }
        return true;
    }
    case 6020: {
        result = reply.hasValue ? 0 : -1;
        if (!reply.hasValue)
            return true;
        const std::vector<std::string> v = SplitFirst(value, 4);
        // Replies with fewer fields give empty strings here instead of an index past the end.
        auto at = [&](std::size_t i) { return i < v.size() ? v[i] : std::string(); };
        Choose(m_ids.dhcp, at(0) == "DHCP" ? "Yes" : at(0) == "STATIC" ? "No" : "");
        m_page.SetItemText(m_ids.ip, at(1));
        m_page.SetItemText(m_ids.mask, at(2));
        m_page.SetItemText(m_ids.gateway, at(3));
        // Just a DHCP reply locks the address fields; an unrecognised type leaves them open for
        // typing. The domain is locked and unlocked with them although this reply does not fill
        // it.
        for (int field : {m_ids.ip, m_ids.mask, m_ids.gateway, m_ids.domain})
            m_page.EnableItem(field, at(0) != "DHCP");
        return true;
    }
    case 6023: {
        if (!reply.hasValue) {
            Choose(m_ids.mode, "");
            Choose(m_ids.protocol, "");
            m_page.SetItemText(m_ids.serverIp, "");
            m_page.SetItemText(m_ids.serverPort, "");
            result = -1;
            return true;
        }
        const std::vector<std::string> v = SplitFirst(value, 4);
        auto at = [&](std::size_t i) { return i < v.size() ? v[i] : std::string(); };
        // A protocol other than UDP or TCP becomes empty, which clears the choice and disables the
        // time-out controls below.
        const std::string protocol = at(0) == "UDP" || at(0) == "TCP" ? at(0) : "";
        Choose(m_ids.protocol, protocol);
        m_page.EnableItem(m_ids.tcpTimeout, protocol == "TCP");
        m_page.EnableItem(m_ids.setTcpTimeout, protocol == "TCP");
        Choose(m_ids.mode, at(1) == "Server" ? ServerModeEntry : at(1) == "Client" ? ClientModeEntry : "");
        // The reply's order is protocol, mode, port, address, so the address is field 3 and the
        // port field 2, the order SetNetwork sends them in.
        m_page.SetItemText(m_ids.serverIp, at(3));
        m_page.SetItemText(m_ids.serverPort, at(2));
        // A mode that is neither Server nor Client leaves these enabled, while the mode choice
        // itself is cleared.
        for (int field : m_ids.clientOnly)
            m_page.EnableItem(field, at(1) != "Server");
        result = 0;
        return true;
    }
    case 6035:
        // The comparison can be exact because Read has already trimmed the line end from this id's
        // reply.
        if (reply.text != "AT+WSCAN") // the module's echo alone adds nothing
            AddScanEntries(reply.text);
        result = 0;
        return true;
    case 6014:
    case 6017:
    case 6019:
    case 6021:
    case 6024:
    case 6026:
        // A set command is confirmed by a bare "+ok", so the "=" that reads need is not looked
        // for.
        result = Contains(reply.text, "+ok") ? 0 : -1;
        return true;
    default:
        return false;
    }
}

// Cuts the reply at each CR and appends the pieces to the list; earlier entries stay. "Ch,SSID" CR
// LF "1,Lab" gives the pieces "Ch,SSID" and LF "1,Lab", and the second loses its LF below.
void WifiModuleForm::AddScanEntries(const std::string& reply) {
    auto* list = m_page.ItemAs<QListWidget>(m_ids.scanList);
    std::size_t from = 0;
    while (true) {
        const std::size_t cr = reply.find('\r', from);
        const bool last = cr == std::string::npos;
        std::string entry = reply.substr(from, last ? std::string::npos : cr - from);
        if (m_rules.trimScanEntries)
            entry = Trimmed(entry);
        else if (!entry.empty() && entry[0] == '\n')
            entry.erase(0, 1); // the LF of a CR LF would hide the header's "Ch"
        // Without trimming, an empty piece between two CRs stays as a blank row and just an empty
        // tail is dropped.
        const bool keep = m_rules.trimScanEntries ? !entry.empty() : !last || !entry.empty();
        // A piece holding "+ok=" is the module's answer mark and not a network, so the whole piece
        // is left out.
        if (keep && !Contains(entry, "+ok="))
            list->addItem(QString::fromStdString(entry));
        if (last)
            break;
        from = cr + 1;
    }
}

void WifiModuleForm::SetSsid() {
    const std::string ssid = m_page.GetItemText(m_ids.ssid);
    if (ssid.empty()) {
        Refuse("Please enter wireless name.");
        return;
    }
    // A refusal by the guard needs no message here, because the guard has already given one.
    if (m_guard(ModuleField::Ssid, ssid))
        m_send(6017, "AT+WSSSID=" + ssid + "\r\n");
}

void WifiModuleForm::SetKey() {
    const std::string format = m_page.GetItemText(m_ids.format);
    const std::string algorithm = m_page.GetItemText(m_ids.algorithm);
    const std::string key = m_page.GetItemText(m_ids.key);
    if (format.empty()) {
        Refuse("Please select Encryption Mode.");
        return;
    }
    if (algorithm.empty()) {
        Refuse("Please select Encryption algorithm.");
        return;
    }
    // In this order the user may hear about the key's content before its length, even for OPEN
    // with NONE, where no key goes out.
    if (m_rules.keyGuardedFirst && !m_guard(ModuleField::Key, key))
        return;
    std::string text;
    bool keySent = true;
    if (format == "OPEN" && algorithm == "NONE") {
        text = "AT+WSKEY=OPEN,NONE\r\n";
        keySent = false;
    } else if ((format == "OPEN" || format == "SHARED") && algorithm == "WEB") {
        // A WEB key has exactly 5 or 13 characters: one of 8 is refused here although it would
        // pass for TKIP or AES.
        if (key.size() != 5 && key.size() != 13) {
            Refuse("Password Length is 5 or 13.");
            return;
        }
        // The list's "WEB" goes out under the module's own name "WEP-A", the reverse of what
        // ParseReply does.
        text = "AT+WSKEY=" + format + ",WEP-A," + key + "\r\n";
    } else if ((format == "WPAPSK" || format == "WPA2PSK") && (algorithm == "TKIP" || algorithm == "AES")) {
        // Both ends are allowed, so 8 and 63 characters pass while 7 and 64 are refused.
        if (key.size() < 8 || key.size() > 63) {
            Refuse("Password Length is >= 8 && <= 63");
            return;
        }
        text = "AT+WSKEY=" + format + "," + algorithm + "," + key + "\r\n";
    } else {
        // A pair that FillAlgorithms would not offer sends nothing and shows no message.
        return;
    }
    if (!m_rules.keyGuardedFirst && keySent && !m_guard(ModuleField::Key, key))
        return;
    m_send(6019, text);
}

void WifiModuleForm::SetAddress() {
    const std::string dhcp = m_page.GetItemText(m_ids.dhcp);
    if (dhcp.empty()) {
        Refuse("Please select IP Address Type.");
        return;
    }
    if (dhcp == "Yes") {
        m_send(6021, "AT+WANN=DHCP,,,,\r\n"); // the address fields are not sent
        return;
    }
    const std::string ip = m_page.GetItemText(m_ids.ip), mask = m_page.GetItemText(m_ids.mask);
    const std::string gateway = m_page.GetItemText(m_ids.gateway), domain = m_page.GetItemText(m_ids.domain);
    // The domain is not in this table: left empty it still goes to the guard and is sent as an
    // empty last field.
    const std::pair<const std::string*, const char*> required[] = {{&ip, "please enter ip address."},
                                                                   {&mask, "please enter ip mask."},
                                                                   {&gateway, "please enter ip gateway."}};
    for (const auto& [text, message] : required)
        if (text->empty()) {
            Refuse(message);
            return;
        }
    // The checks stop at the first refusal, so the user gets one message at a time.
    if (!m_guard(ModuleField::Ip, ip) || !m_guard(ModuleField::Mask, mask) ||
        !m_guard(ModuleField::Gateway, gateway) || !m_guard(ModuleField::Domain, domain))
        return;
    m_send(6021, "AT+WANN=STATIC," + ip + "," + mask + "," + gateway + "," + domain + "\r\n");
}

void WifiModuleForm::SetNetwork() {
    const std::string mode = m_page.GetItemText(m_ids.mode);
    const std::string protocol = m_page.GetItemText(m_ids.protocol);
    if (mode.empty()) {
        Refuse("Please select NetWork Mode.");
        return;
    }
    if (protocol.empty()) {
        Refuse("Please select Protocol.");
        return;
    }
    // The drop-down's text is compared, so its items must equal the constants in the header; any
    // text other than the server entry counts as client.
    const bool server = mode == ServerModeEntry;
    if (server && protocol == "UDP") {
        Refuse("TCP is only supported in server ");
        return;
    }
    const std::string port = m_page.GetItemText(m_ids.serverPort), ip = m_page.GetItemText(m_ids.serverIp);
    // Port and address are not tested for being empty here; the guard alone decides whether an
    // empty one may go out.
    if (!m_guard(ModuleField::ServerPort, port) || !m_guard(ModuleField::ServerIp, ip))
        return;
    m_send(6024,
           "AT+NETP=" + protocol + "," + (server ? "SERVER" : "CLIENT") + "," + port + "," + ip + "\r\n");
}

// Writes `value` on success alone; after a refusal the caller's text is unchanged.
bool WifiModuleForm::CheckTimeout(int editId, const std::string& emptyText, std::string& value) {
    const std::string text = m_page.GetItemText(editId);
    if (text.empty()) {
        Refuse(emptyText);
        return false;
    }
    // leadingNumber has no usable default, so the rules given to the constructor must supply it
    // before this runs.
    const long number = m_rules.leadingNumber(text);
    if (number < 0 || number > 600) {
        Refuse(" TCP Timeout >= 0 && <= 600 ");
        return false;
    }
    // The number is written afresh instead of passing on the typed text, so "060" read as 60 goes
    // out as "60".
    value = std::to_string(number);
    return true;
}

void WifiModuleForm::SetTcpTimeout() {
    std::string value;
    if (CheckTimeout(m_ids.tcpTimeout, "Please enter TCP Timeout.", value))
        m_send(6026, "AT+TCPTO=" + value + "\r\n");
}

void WifiModuleForm::TakeScanEntry(const std::string& entry) {
    if (entry.size() > 2 && entry.compare(0, 2, "Ch") == 0)
        return; // the list's header
    const std::size_t first = entry.find(',');
    // Without a first comma npos is passed on as it is; npos + 1 would wrap to 0 and search from
    // the start.
    const std::size_t second = first == std::string::npos ? first : entry.find(',', first + 1);
    // The name lies between the first two commas: "6,Lab,x" has them at 1 and 5, so three
    // characters from 2 give "Lab". An entry with fewer commas leaves the SSID alone.
    if (second != std::string::npos)
        m_page.SetItemText(m_ids.ssid, entry.substr(first + 1, second - first - 1));
}

void WifiModuleForm::OnFormatChange() {
    const std::string format = m_page.GetItemText(m_ids.format);
    // Rebuilding the list also drops the chosen algorithm, so it has to be picked again after each
    // change of format.
    FillAlgorithms(format);
    if (format.empty())
        m_page.SetItemText(m_ids.key, "");
}

void WifiModuleForm::OnDhcpChange() {
    const std::string dhcp = m_page.GetItemText(m_ids.dhcp);
    if (dhcp.empty()) {
        Refuse("Please Select DHCP Enabled.");
        return;
    }
    for (int id : {m_ids.ip, m_ids.mask, m_ids.gateway, m_ids.domain})
        m_page.EnableItem(id, dhcp == "No");
}

void WifiModuleForm::OnModeChange() {
    const std::string mode = m_page.GetItemText(m_ids.mode);
    if (mode.empty()) {
        Refuse("Please Select Network Mode.");
        return;
    }
    for (int id : m_ids.clientOnly)
        m_page.EnableItem(id, mode == ClientModeEntry);
}

void WifiModuleForm::OnProtocolChange() {
    // The time-out belongs to TCP, so UDP or no choice locks both the field and its button, as
    // ParseReply does for a read protocol.
    const bool tcp = m_page.GetItemText(m_ids.protocol) == "TCP";
    m_page.EnableItem(m_ids.tcpTimeout, tcp);
    m_page.EnableItem(m_ids.setTcpTimeout, tcp);
}
