/*
 * Writes and reads the batch setup file as XML, one element per setting command. Writing builds
 * the whole document in memory first, and a failed step yields an empty string, so no partial file
 * reaches the disk. Reading has two entry points, one for a path and one for bytes. Both clear the
 * result, load a document and hand it to the same row loop, which checks the id, unseals the
 * command and stores it by id.
 */
#include "setup/common/BatchCfgFile.h"

#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "shared/xml/XmlDocument.h"

#include <charconv>
#include <optional>

namespace {
constexpr const char* RootName = "DATALOG_SETUP";

// Every command id of the tools is a positive number of at most five digits.
constexpr int MaxCommandId = 99999;

// Decimal digits naming a command id, as the tools write them with "%d".
std::optional<int> ParseId(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading blank or plus sign and reports overflow as an error. The end
    // check refuses trailing text: "11002" gives 11002 and "12a" stops at the a and is refused, as
    // are "0" and "-5" by the range.
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || value < 1 || value > MaxCommandId)
        return std::nullopt;
    return value;
}

bool ReadRows(CXmlDocument& doc, BatchCfgContents& contents) {
    if (!doc.FindElement(RootName) || !doc.EnterElement())
        return false;
    while (doc.FindElement("Records")) {
        // Counted before the row is checked, so a refusal names rows from 1, while the "No."
        // attribute written below starts at 0.
        ++contents.recordsRead;
        // Attributes are taken by position, counted from 0, so index 1 is the command and index 2
        // the id.
        const std::string commandName = doc.GetAttributeName(1);
        const std::string idName = doc.GetAttributeName(2);
        std::string command = commandName.empty() ? std::string() : doc.GetAttribute(commandName);
        const std::string idText = idName.empty() ? std::string() : doc.GetAttribute(idName);
        const std::optional<int> id = ParseId(idText);
        if (!id) {
            // A guessed id would put the command under another setting, or let a later such
            // row overwrite it: nothing of the file is taken.
            const int row = contents.recordsRead;
            // The row number is copied out first because this reset also zeroes recordsRead.
            contents = BatchCfgContents{};
            contents.refusal = "The file cannot be imported: row " + std::to_string(row) +
                               (idText.empty() ? std::string(" has no command id.")
                                               : " has the command id \"" + idText.substr(0, 40) +
                                                     "\", which is no command number.");
            return false;
        }
        std::string plain;
        // The id is checked before this, so a bad id refuses the file even when its command cannot
        // be unsealed. A skipped row leaves an earlier command of the same id in place.
        if (!plat::UnsealSecret(command, plain)) {
            ++contents.sealedUnreadable;
            continue;
        }
        contents.commands[*id] = plain;
    }
    return true;
}
} // namespace

bool WriteBatchCfg(const std::string& path, const std::vector<BatchCfgRow>& rows, std::time_t when) {
    const std::string text = BatchCfgText(rows, when);
    return !text.empty() && plat::WriteFileAtomic(path, text);
}

std::string BatchCfgText(const std::vector<BatchCfgRow>& rows, std::time_t when) {
    CXmlDocument doc;
    doc.AddProcessingInstruction("xml");
    doc.SetAttribute(doc.GetCurrentPosition(), "version", "1.0");
    doc.SetAttribute(doc.GetCurrentPosition(), "encoding", "ISO-8859-1");
    if (!doc.AddElement(RootName, "", 0) || !doc.EnterElement())
        return std::string();
    int number = 0;
    for (const BatchCfgRow& row : rows) {
        if (!doc.AddElement("Records", "", CXmlDocument::BlankBeforeSlash))
            return std::string();
        const int e = doc.GetCurrentPosition();
        // The reader goes by position, so these three attributes must stay in this order.
        if (!doc.SetAttribute(e, "No.", std::to_string(number++)) ||
            !doc.SetAttribute(e, "Command", row.command) ||
            !doc.SetAttribute(e, "COM", std::to_string(row.id)))
            return std::string();
    }
    if (!doc.AddElement("DateTime", "", CXmlDocument::BlankBeforeSlash) ||
        !doc.SetAttribute(doc.GetCurrentPosition(), "DateTime", plat::FormatLocalTime("%m/%d/%Y %X", when)))
        return std::string();
    return doc.GetText();
}

bool ReadBatchCfg(const std::string& path, BatchCfgContents& contents) {
    // Cleared before loading, so a file that fails to load leaves no rows or refusal from an
    // earlier read.
    contents = BatchCfgContents{};
    CXmlDocument doc;
    return doc.LoadFile(path) && ReadRows(doc, contents);
}

bool ReadBatchCfgText(const std::string& text, BatchCfgContents& contents) {
    contents = BatchCfgContents{};
    CXmlDocument doc;
    return doc.SetText(text) && ReadRows(doc, contents);
}
