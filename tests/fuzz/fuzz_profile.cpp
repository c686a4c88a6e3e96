// The private-profile reader and its edits on arbitrary file contents: nothing may crash, an
// untouched text keeps its bytes, and a write reads back, also after the text is read again.
#include "platform/system/ProfileText.h"
#include "platform/system/System.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

const std::string& TempFile() {
    static const std::string path = "/tmp/fuzz_profile_" + std::to_string(getpid()) + ".ini";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    plat::ProfileText text(bytes);
    Check(text.Bytes() == bytes);

    const std::vector<std::string> names = text.SectionNames();
    for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
        for (const std::string& key : text.Keys(names[i])) {
            Check(text.HasValue(names[i], key));
            Check(text.GetString(names[i], key, "", 260).size() <= 259);
        }
        text.SectionLines(names[i]);
    }

    // A new section goes to the end and leaves every byte before it alone.
    plat::ProfileText added(bytes);
    bool fresh = true;
    for (const std::string& name : names)
        fresh = fresh && !plat::ProfileText::SameName(name, "Fuzz Section");
    Check(added.Write("Fuzz Section", "Key", "value"));
    Check(added.GetString("fuzz section", "KEY", "", 260) == "value");
    if (fresh)
        Check(added.Bytes().compare(0, bytes.size(), bytes) == 0);
    Check(plat::ProfileText(added.Bytes()).GetString("Fuzz Section", "Key", "", 260) == "value");

    // A write into a section the file already has survives reading the text again.
    if (!names.empty() && plat::ProfileText::ValidWrite(names[0], "Key", "v2")) {
        plat::ProfileText edited(bytes);
        Check(edited.Write(names[0], "Key", "v2"));
        Check(plat::ProfileText(edited.Bytes()).GetString(names[0], "Key", "", 260) == "v2");
        Check(edited.DeleteSection(names[0]));
    }

    // The same through the file functions; they add only I/O (and its fsync), so a share of
    // the inputs is enough.
    if (size % 16 == 0 && plat::WriteFileAtomic(TempFile(), bytes)) {
        for (const std::string& name : plat::GetPrivateProfileSectionNames(TempFile())) {
            plat::GetPrivateProfileSection(name, TempFile());
            plat::GetPrivateProfileInt(name, "Key", 0, TempFile());
            break;
        }
        Check(plat::WritePrivateProfileString("Fuzz Section", "Key", "value", TempFile()));
        Check(plat::GetPrivateProfileString("Fuzz Section", "Key", "", TempFile()) == "value");
    }
    return 0;
}
