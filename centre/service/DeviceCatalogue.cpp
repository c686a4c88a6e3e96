/*
 * Describes devices from Devices.ini and supplies type definitions from the Types folder, with
 * built-in values wherever the operator has left something out. Nothing read is kept: each call
 * goes back to the disk, so an edited file counts from the next request on, and the folder path is
 * the only state. The built-in default definition is generated from the channel table; it is
 * served when its file is absent and is also what InstallDefaultType writes.
 */
#include "centre/service/DeviceCatalogue.h"

#include "platform/system/System.h"
#include "shared/xml/XmlDocument.h"

#include <cstdio>
#include <sys/stat.h>
#include <unordered_map>

namespace centre {

namespace {

struct Channels {
    char letter;
    int count;      // codes 00 to count-1
    int first, end; // the channels the default type has: [first, end)
    // A printf format that takes the channel number as its one int.
    const char* name;
};

// The order here is the order of the attributes in the default definition. The counts match the
// channel fields of the records form, 29, 17, 29 and 9. For 'A' the codes run from A00 to A28, and
// the default type has A01 to A11.
constexpr Channels kChannels[] = {
    {'A', 29, 1, 12, "Analog %d"},
    {'P', 17, 1, 9, "Pulse %d"},
    {'K', 29, 1, 12, "Digital Input %d"},
    {'O', 9, 1, 5, "Relay %d"},
};

std::string Code(char letter, int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d", letter, n);
    return text;
}

} // namespace

DeviceCatalogue::DeviceCatalogue(std::string folder) : m_folder(std::move(folder)) {}

std::string DeviceCatalogue::DevicesFile() const {
    return plat::JoinPath(m_folder, "Devices.ini");
}

std::string DeviceCatalogue::TypesFolder() const {
    return plat::JoinPath(m_folder, "Types");
}

std::vector<DeviceCatalogue::Device>
DeviceCatalogue::Describe(const std::vector<std::string>& deviceIds) const {
    // One read of the file; section names compare as the profile functions do, without case.
    std::unordered_map<std::string, Device> known;
    // Changes ASCII letters only, whatever the locale; other bytes pass as they are.
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    // Without the file the map stays empty and every device gets the fallbacks below.
    if (plat::IsRegularFile(DevicesFile()))
        for (const auto& [section, lines] : plat::GetPrivateProfileSections(DevicesFile())) {
            Device device;
            for (const std::string& line : lines) {
                // Splits at the first '=' only, so "Name=Pump=2" names the device "Pump=2". A key
                // repeated within a section takes its last value, unlike a repeated section.
                const std::size_t equals = line.find('=');
                if (equals == std::string::npos)
                    continue;
                const std::string key = lower(line.substr(0, equals));
                if (key == "name")
                    device.name = line.substr(equals + 1);
                else if (key == "type")
                    device.type = line.substr(equals + 1);
            }
            known.emplace(lower(section), device); // the first section of a name holds
        }
    std::vector<Device> devices;
    devices.reserve(deviceIds.size());
    for (const std::string& id : deviceIds) {
        Device device;
        if (const auto it = known.find(lower(id)); it != known.end())
            device = it->second;
        // Name and type fall back separately: a section with only a type still shows the ID as the
        // name. One entry is returned for each ID asked, repeated ones too, since callers match
        // them by position.
        if (device.name.empty())
            device.name = id;
        if (device.type.empty())
            device.type = kDefaultType;
        devices.push_back(std::move(device));
    }
    return devices;
}

DeviceCatalogue::Definition DeviceCatalogue::TypeDefinition(const std::string& type,
                                                            std::string& bytes) const {
    bytes.clear();
    // The name comes with the request, so it is checked before it becomes part of a path.
    if (!plat::IsPlainFileName(type) || type.size() > 64)
        return Definition::Unknown;
    const std::string path = plat::JoinPath(TypesFolder(), type + ".xml");
    if (!plat::FileExists(path)) {
        // Only the default type can do without a file; once a file of that name exists, it takes
        // precedence over the built-in text.
        if (type != kDefaultType)
            return Definition::Unknown;
        bytes = DefaultTypeDefinition();
        return Definition::Found;
    }
    struct stat info {};
    // The size is taken before reading, so that an oversized file is not loaded, and checked again
    // afterwards because the file may have grown in between.
    if (!plat::IsRegularFile(path) || stat(path.c_str(), &info) != 0 ||
        static_cast<std::size_t>(info.st_size) > kLargestDefinition || !plat::ReadFile(path, bytes) ||
        bytes.size() > kLargestDefinition)
        return Definition::Broken;
    // Parsed only as a check; the caller receives the file's own bytes.
    CXmlDocument doc;
    if (!doc.SetText(bytes) || !doc.FindElement("HEALTHCHECK")) {
        bytes.clear();
        return Definition::Broken;
    }
    return Definition::Found;
}

bool DeviceCatalogue::InstallDefaultType() const {
    const std::string folder = TypesFolder();
    if (!plat::DirectoryExists(folder) && !plat::CreateDirectory(folder))
        return false;
    const std::string path = plat::JoinPath(folder, std::string(kDefaultType) + ".xml");
    // An existing file is kept and counts as success, so the operator's changes survive a repeated
    // call.
    return plat::FileExists(path) || plat::WriteFileAtomic(path, DefaultTypeDefinition());
}

std::string DeviceCatalogue::DefaultTypeDefinition() {
    // What the channel attributes of a section hold: Enable 1 or 0, Names the channel's name or an
    // empty text, Modify 0 throughout. Nothing leaves them out, and DeviceName stands alone.
    enum class Holds { Enable, Nothing, Names, Modify };
    const std::pair<const char*, Holds> sections[] = {{"DeviceEnable", Holds::Enable},
                                                      {"DeviceFormat", Holds::Nothing},
                                                      {"DeviceName", Holds::Names},
                                                      {"DeviceModify", Holds::Modify}};
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n";
    for (const auto& [section, holds] : sections) {
        text += std::string("<") + section + ">\r\n<Type DeviceName=\"" + kDefaultType + "\"";
        for (const Channels& group : kChannels)
            for (int n = 0; holds != Holds::Nothing && n < group.count; ++n) {
                // For A01 the sections get "1", "Analog 1" and "0"; for A00, which the default
                // type lacks, "0", an empty name and "0".
                const bool has = n >= group.first && n < group.end;
                char value[32] = "";
                if (holds == Holds::Names && has)
                    std::snprintf(value, sizeof value, group.name, n);
                else if (holds != Holds::Names)
                    std::snprintf(value, sizeof value, "%d", holds == Holds::Enable && has ? 1 : 0);
                text += " " + Code(group.letter, n) + "=\"" + value + "\"";
            }
        text += " />\r\n</" + std::string(section) + ">\r\n";
    }
    return text + "</HEALTHCHECK>\r\n";
}

} // namespace centre
