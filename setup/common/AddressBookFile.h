// Addressbook.xml of a setup tool: one self-closing Records element per logger under the root
// HEALTHCHECK, its attributes read by position. Each tool names its attributes (KelmarTool five,
// FenwitTool ten); passwords are sealed for the user on writing, and a value that is not sealed is
// taken as it stands on reading. A sealed value this user's key cannot open is kept as the sealed
// text (plat::IsUnopenedSecret) and written back untouched. The texts are the file's bytes as they
// stand, in the encoding its declaration names, and are written back under the same declaration.
#pragma once

#include "platform/ui/TextCodec.h"
#include "setup/common/AddressBookRecord.h"

#include <string>
#include <vector>

struct AddressBookField {
    const char* name;
    std::string AddressBookRecord::*member;
    bool sealed;
};

// False when the file is missing, unreadable, not well-formed or has no HEALTHCHECK root. The
// records come in document order with their four flags 0; `encoding` takes what the file
// declares (left as it is when false is returned).
bool ReadAddressBookFile(const std::string& path, const std::vector<AddressBookField>& fields,
                         std::vector<AddressBookRecord>& records, plat::TextEncoding& encoding);
// Writes the records so that the file lists them in reverse order (each is inserted before the
// one written just before it), declaring `encoding`. The whole book or nothing: false when a
// password cannot be sealed or the file cannot be replaced.
bool WriteAddressBookFile(const std::string& path, const std::vector<AddressBookField>& fields,
                          const std::vector<AddressBookRecord>& records, plat::TextEncoding encoding);

// What a book's lists show for a stored password this user's key could not open.
inline constexpr const char* kUnopenedPasswordMark = "(not opened)";
