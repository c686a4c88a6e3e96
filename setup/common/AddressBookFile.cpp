/*
 * Loads and saves an address book through CXmlDocument, guided by a table that ties attributes to
 * record members. Reading gives attribute i to table entry i whatever its name, while writing sets
 * the attributes by name in table order, so both calls need the same table in the same order. A
 * list that is written and read again comes back reversed.
 */
#include "setup/common/AddressBookFile.h"

#include "platform/system/System.h"
#include "shared/xml/XmlDocument.h"

namespace {
constexpr const char* RootName = "HEALTHCHECK";
constexpr const char* RecordName = "Records";
} // namespace

bool ReadAddressBookFile(const std::string& path, const std::vector<AddressBookField>& fields,
                         std::vector<AddressBookRecord>& records, plat::TextEncoding& encoding) {
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement(RootName) || !doc.EnterElement())
        return false;
    // The caller's encoding and records are changed only from here on, once the root has been
    // entered, so a failed read leaves both as they were.
    encoding = plat::DeclaredTextEncoding(doc.GetDeclaredEncoding());
    records.clear();
    while (doc.FindElement(RecordName)) {
        AddressBookRecord record;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string name = doc.GetAttributeName(static_cast<int>(i));
            const std::string value = name.empty() ? std::string() : doc.GetAttribute(name);
            record.*(fields[i].member) = fields[i].sealed ? plat::OpenStoredSecret(value) : value;
        }
        records.push_back(record);
    }
    return true;
}

bool WriteAddressBookFile(const std::string& path, const std::vector<AddressBookField>& fields,
                          const std::vector<AddressBookRecord>& records, plat::TextEncoding encoding) {
    CXmlDocument doc;
    doc.AddProcessingInstruction("xml");
    doc.SetAttribute(doc.GetCurrentPosition(), "version", "1.0");
    doc.SetAttribute(doc.GetCurrentPosition(), "encoding", plat::EncodingName(encoding));
    if (!doc.AddElement(RootName, "", 0))
        return false;
    for (const AddressBookRecord& record : records) {
        // Pairs with LeaveElement at the end of the pass, which steps back out so that the next
        // record can enter the root again.
        if (!doc.EnterElement() ||
            !doc.AddElement(RecordName, "", CXmlDocument::InsertBefore | CXmlDocument::BlankBeforeSlash))
            return false;
        const int element = doc.GetCurrentPosition();
        for (const AddressBookField& field : fields) {
            std::string value = record.*(field.member);
            if (field.sealed) {
                value = plat::StoredSecret(value);
                // A password that cannot be protected is not written in clear.
                if (!plat::IsSealed(value))
                    return false;
            }
            if (!doc.SetAttribute(element, field.name, value))
                return false;
        }
        if (!doc.LeaveElement())
            return false;
    }
    // Reached only when the whole document has been built, so a failure above leaves the file on
    // disk untouched.
    return plat::WriteFileAtomic(path, doc.GetText());
}
