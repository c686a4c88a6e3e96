/*
 * Turns a raw setting command into words for display. The '#' marks are dropped, the first
 * matching rule rewrites the text by plain substring replacement, commas are padded, and the first
 * colon splits the result into object and parameters. Masking is a separate step that needs both
 * the raw command and its description, because the rewriting removes the prefix that marks a
 * password setting.
 */
#include "setup/common/BatchCommandText.h"

#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Finds the part anywhere in the text, not just at its start, so the order of the tests in
// Describe decides which rule a command gets.
bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty())
        return;
    // The search resumes after the inserted text, so a replacement that contains its own key, such
    // as "01" to "A01", is not replaced again and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Each pair runs over the whole text as the pairs before it left it, so the order of a list is
// part of its meaning.
void Apply(std::string& text, const Pairs& pairs) {
    for (const auto& [from, to] : pairs)
        ReplaceAll(text, from, to);
}

// The first rule whose test holds; its replacements in order, later ones acting on what earlier
// ones made.
void Describe(std::string& t, const std::string& stationLabel) {
    if (Has(t, "ST")) {
        // With the default label "ST:000123" becomes "Station ID:000123". The label needs its own
        // colon, since DescribeCommand splits there.
        Apply(t, {{"ST:", stationLabel}});
    } else if (Has(t, "PS")) {
        Apply(t, {{"PS:", "Password:"}});
        // "PS:" does not occur in "DPS1:", so the password wording above leaves such a command
        // alone. The codes 12 to 19 must come after 01 to 11: "DPS1:12" becomes "LED 1:12" and
        // then "LED 1:P01", and the 01 in that result is not turned into A01 because its pair has
        // already run.
        if (Has(t, "DPS")) {
            Pairs pairs;
            for (int n = 1; n <= 4; ++n)
                pairs.push_back({"DPS" + std::to_string(n), "LED " + std::to_string(n)});
            pairs.push_back({"00", "Disable"});
            for (int n = 1; n <= 11; ++n) {
                const std::string two = (n < 10 ? "0" : "") + std::to_string(n);
                pairs.push_back({two, "A" + two});
            }
            for (int n = 12; n <= 19; ++n)
                pairs.push_back({std::to_string(n), "P0" + std::to_string(n - 11)});
            Apply(t, pairs);
        }
    } else if (Has(t, "TM:")) {
        // The colon in the test matters: "CTM1:" and "BTM1:" have a digit after TM, so they pass
        // on to their own rules further down.
        Apply(t, {{"TM:", "Date / Time:"}});
    } else if (Has(t, "SA")) {
        // Ascending order keeps the results intact, as no replacement holds a digit whose pair is
        // still to come. "SA:2" becomes "15 Minute" after the pair for 1 has run.
        Apply(t, {{"SA:", "Data Logging Interval:"},
                  {"0", "No Upload"},
                  {"1", "05 Minute"},
                  {"2", "15 Minute"},
                  {"3", "30 Minute"},
                  {"4", "60 Minute"}});
    } else if (Has(t, "SD1")) {
        Apply(t, {{"SD1:", "GPRS Upload Setup:"},
                  {"00", "No Upload"},
                  {"01", "30 Second"},
                  {"02", "01 Minute"},
                  {"03", "02 Minute"},
                  {"04", "05 Minute"},
                  {"05", "15 Minute"},
                  {"06", "30 Minute"},
                  {"07", "01 Hour"},
                  {"08", "02 Hour"},
                  {"09", "06 Hour"},
                  {"10", "12 Hour"},
                  {"11", "24 Hour"},
                  {",0,", ", Live Data , Record Count: "},
                  {",1,", ", Packet Data,  Record Count: "}});
    } else if (Has(t, "CP")) {
        // The "!" is kept as a marker in front of the interval, so that digits of the centre
        // number are not translated. "CP:123!,3" becomes "123, Upload Interval!:3" after the
        // heading, and then "!:3" turns into ": 15 Minute".
        if (Has(t, "CPH"))
            Apply(t, {{"CP", "Alarm Phone"}});
        else
            Apply(t, {{"CP:", "SMS Upload Setup:Centre Number:"},
                      {"!,", ", Upload Interval!:"},
                      {"!:0", ": No Upload"},
                      {"!:1", ": 01 Minute"},
                      {"!:2", ": 05 Minute"},
                      {"!:3", ": 15 Minute"},
                      {"!:4", ": 30 Minute"},
                      {"!:5", ": 01 Hour"},
                      {"!:6", ": 02 Hour"},
                      {"!:7", ": 06 Hour"},
                      {"!:8", ": 12 Hour"},
                      {"!:9", ": 24 Hour"}});
    } else if (Has(t, "AP")) {
        Apply(t, {{"AP", "Alarm Phone"}, {"!", ""}});
    } else if (Has(t, "AD")) {
        // Only a colon at index 4 selects the channel wording, as in "AD01:", which becomes
        // "Analog Channel 01:". Other texts with AD stay as they are, and the size test guards the
        // index.
        if (!Has(t, "ZDAD") && t.size() > 4 && t[4] == ':')
            Apply(t, {{"AD", "Analog Channel "}});
    } else if (Has(t, "YB:")) {
        Apply(t, {{"YB:", "Modbus Power Type:"},
                  {"0", "Disable"},
                  {"1", "PX-WN71"},
                  {"2", "PX-WN72"},
                  {"3", "PX-WN73"},
                  {"4", "PX-WN74"},
                  {"5", "PX-WB75"}});
    } else if (Has(t, "YV:")) {
        Apply(t, {{"YV", "Max.Voltage"}});
    } else if (Has(t, "YA:")) {
        Apply(t, {{"YA", "Max.Current"}});
    } else if (Has(t, "PA:")) {
        Apply(t, {{"PA:", "Digital / Pulse Channel:"}});
    } else if (Has(t, "LP")) {
        Apply(t, {{"LP", "Pulse "}, {":", "Start Zero:"}});
    } else if (Has(t, "PL:")) {
        Apply(t, {{"PL:", "GSM Band Selection:"},
                  {"0", "850"},
                  {"1", "900"},
                  {"2", "1800"},
                  {"3", "1900"},
                  {"4", "850/1900"},
                  {"5", "900/1800"},
                  {"6", "900/1900"}});
    } else if (Has(t, "CTM")) {
        // The inserted text starts with a colon so that the later split falls right after the
        // relay number: "CTM1:5" gives the object "Relay1" and the delay text with 5 as
        // parameters.
        Apply(t, {{"CTM", "Relay"}, {":", ":Command Triggered Delay Time( Seconds ):"}});
    } else if (Has(t, "BTM")) {
        Apply(t, {{"BTM", "Relay"}, {":", ":Alarm Triggered Delay Time( Seconds ):"}});
    } else if (t.size() > 2 && t[0] == 'O' && t[2] == ':') {
        // Tested by position because a lone letter O would match many other commands. "O1:1"
        // becomes "Relay1:On"; the colon in the keys keeps the relay number itself from being
        // translated.
        Apply(t, {{"O", "Relay"}, {":1", ":On"}, {":0", ":Off"}});
    } else if (Has(t, "CO")) {
        Apply(t, {{"CO", "Relay"}, {":", ":Associated Alarms: "}});
    } else if (Has(t, "ICL1:")) {
        // The prefix goes first because it holds a 1 itself, which the next pair would otherwise
        // turn into "Enable". The IU1 and ILT1 rules depend on the same order.
        Apply(t, {{"ICL1:", "GPRS :"}, {"1", "Enable"}, {"0", "Disable"}});
    } else if (Has(t, "SMAR:")) {
        Apply(t, {{"SMAR:", "MODBUS Address:"}});
    } else if (Has(t, "DNS:")) {
        Apply(t, {{"!", ""}});
    } else if (Has(t, "SE:")) {
        Apply(t, {{"SE", "Ethernet"}, {"1", "Enable"}, {"0", "Disable"}});
    } else if (Has(t, "IE:")) {
        Apply(t, {{"IE", "APN Password"}, {"1", "Enable"}, {"0", "Disable"}});
    } else if (Has(t, "IWD:")) {
        Apply(t, {{"IWD:", "Access Point:Password:"}, {"!", ""}});
    } else if (Has(t, "INA:")) {
        Apply(t, {{"INA:", "Access Point:User Name:"}, {"!", ""}});
    } else if (Has(t, "IP1:")) {
        Apply(t, {{"IP1:", "GPRS Server IP:"}, {"!", ""}});
    } else if (Has(t, "IY1:")) {
        Apply(t, {{"IY1:", "Domain Name:"}, {"!", ""}});
    } else if (Has(t, "IH1:")) {
        Apply(t, {{"IH1:", "Server Port:"}});
    } else if (Has(t, "IU1:")) {
        Apply(t, {{"IU1:", "Protocol:"}, {"1", "UDP"}, {"0", "TCP"}});
    } else if (Has(t, "ILT1:")) {
        Apply(t, {{"ILT1:", "GPRS :"}, {"0", "Disable"}, {"1", "Enable"}});
    } else if (Has(t, "IT:")) {
        Apply(t, {{"IT:", "Acknowledge Interval:"}});
    } else if (Has(t, "IR:")) {
        Apply(t, {{"IR:", "Reconnect Interval:"}});
    } else if (Has(t, "MUS")) {
        Pairs pairs;
        // MUS1 to MUS4 are shown as analog channels 7 to 10, and the next loop shows MUS5 to MUS8
        // as pulse channels 3 to 6.
        for (int n = 1; n <= 4; ++n)
            pairs.push_back(
                {"MUS" + std::to_string(n) + ":", "Analog Channel " + std::to_string(n + 6) + ":"});
        for (int n = 5; n <= 8; ++n)
            pairs.push_back({"MUS" + std::to_string(n) + ":", "Puls Channel " + std::to_string(n - 2) + ":"});
        Apply(t, pairs);
    } else if (Has(t, "BT:")) {
        Apply(t, {{"BT:", "RS485-COM Bytesize and StopBits:"}});
    }
}

} // namespace

CommandDescription DescribeCommand(const std::string& command, const std::string& stationLabel) {
    std::string text;
    for (char c : command)
        if (c != '#')
            text += c;
    Describe(text, stationLabel);
    // Padding has to wait until the rules have run, since some of their keys contain commas, such
    // as "!,".
    ReplaceAll(text, ",", "   ,   ");
    const std::size_t colon = text.find(':');
    // Without a colon there is nothing to name the setting, so the whole text goes to the
    // parameters and the object stays empty.
    if (colon == std::string::npos)
        return {std::string(), text};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

std::string MaskedParameters(const std::string& command, const CommandDescription& description) {
    // The test uses the raw command, because "PS:" has already become "Password:" in the
    // description. DPS commands carry LED settings and stay readable.
    if (command.find("PS:") == std::string::npos || command.find("DPS") != std::string::npos)
        return description.parameters;
    std::string masked;
    // Blanks and commas survive so that the fields stay apart: "1234   ,   5678" becomes "****   ,
    // ****".
    for (char c : description.parameters)
        masked += c == ' ' || c == ',' ? c : '*';
    return masked;
}
