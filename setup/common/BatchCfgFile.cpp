#include "setup/common/BatchCfgFile.h"

#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "setup/common/CSetupCodes.h"
#include "shared/xml/XmlDocument.h"

#include <cstdlib>

namespace {
constexpr const char* RootName = "DATALOG_SETUP";

// A password setting, or a command whose credential is a logger's own password rather than a
// fixed access code (the station-ID row carries the logger's setup password).
bool HoldsPassword(const std::string& command) {
    if (command.find("#PS:") != std::string::npos)
        return true;
    const std::string credential = command.substr(0, 6);
    return credential != CSetupCodes::SetupCode() && credential != CSetupCodes::EnquiryCode();
}
} // namespace

bool WriteBatchCfg(const std::string& path, const std::vector<BatchCfgRow>& rows, std::time_t when) {
    CXmlDocument doc;
    doc.AddProcessingInstruction("xml");
    doc.SetAttribute(doc.GetCurrentPosition(), "version", "1.0");
    doc.SetAttribute(doc.GetCurrentPosition(), "encoding", "ISO-8859-1");
    if (!doc.AddElement(RootName, "", 0) || !doc.EnterElement())
        return false;
    int number = 0;
    for (const BatchCfgRow& row : rows) {
        std::string command = row.command;
        if (HoldsPassword(command)) {
            command = plat::SealSecret(command);
            if (!plat::IsSealed(command))
                return false; // never written in clear
        }
        if (!doc.AddElement("Records", "", CXmlDocument::BlankBeforeSlash))
            return false;
        const int e = doc.GetCurrentPosition();
        if (!doc.SetAttribute(e, "No.", std::to_string(number++)) ||
            !doc.SetAttribute(e, "Command", command) || !doc.SetAttribute(e, "COM", std::to_string(row.id)))
            return false;
    }
    if (!doc.AddElement("DateTime", "", CXmlDocument::BlankBeforeSlash) ||
        !doc.SetAttribute(doc.GetCurrentPosition(), "DateTime", plat::FormatLocalTime("%m/%d/%Y %X", when)))
        return false;
    return plat::WriteFileAtomic(path, doc.GetText());
}

bool ReadBatchCfg(const std::string& path, BatchCfgContents& contents) {
    contents = BatchCfgContents{};
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement(RootName) || !doc.EnterElement())
        return false;
    while (doc.FindElement("Records")) {
        ++contents.recordsRead;
        const std::string commandName = doc.GetAttributeName(1);
        const std::string idName = doc.GetAttributeName(2);
        std::string command = commandName.empty() ? std::string() : doc.GetAttribute(commandName);
        const std::string id = idName.empty() ? std::string() : doc.GetAttribute(idName);
        std::string plain;
        if (!plat::UnsealSecret(command, plain)) {
            ++contents.sealedUnreadable;
            continue;
        }
        contents.commands[std::atoi(id.c_str())] = plain;
    }
    return true;
}
