#include "client/settings/CIniFile.h"

#include "platform/system/System.h"

namespace {

// The list reads fill a buffer of this many bytes, as names separated by NUL and ended by a
// second NUL; a list that does not fit is cut, as the system call cuts it.
constexpr std::size_t ListBufferSize = 65535;
constexpr std::size_t ValueBufferSize = 260;

// Packs `items` the way the system call fills the caller's buffer; returns the count of
// characters it reports (the cut list reports size - 2).
std::size_t PackList(const std::vector<std::string>& items, std::string& buffer) {
    buffer.assign(ListBufferSize, '\0');
    std::size_t pos = 0;
    for (const std::string& item : items) {
        if (pos + item.size() + 2 <= ListBufferSize) {
            buffer.replace(pos, item.size(), item);
            pos += item.size() + 1;
            continue;
        }
        // The last item that does not fit is cut and followed by two NULs.
        const std::size_t room = pos + 2 <= ListBufferSize ? ListBufferSize - 2 - pos : 0;
        buffer.replace(pos, room, item.substr(0, room));
        return ListBufferSize - 2;
    }
    return pos;
}

// The entries up to the first pair of NULs; the entry ended by that pair is always taken.
std::vector<std::string> UnpackList(const std::string& buffer) {
    std::vector<std::string> items;
    std::size_t end = 0;
    while (end + 1 < buffer.size() && !(buffer[end] == '\0' && buffer[end + 1] == '\0'))
        ++end;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nul = buffer.find('\0', start);
        if (nul == std::string::npos || nul >= end) {
            items.push_back(buffer.substr(start, end - start));
            break;
        }
        items.push_back(buffer.substr(start, nul - start));
        start = nul + 1;
    }
    return items;
}

// An entry split at its first '='; one without gives an empty key and the whole entry as value.
void SplitEntries(const std::vector<std::string>& entries, std::vector<std::string>& keys,
                  std::vector<std::string>& values) {
    keys.clear();
    values.clear();
    for (const std::string& entry : entries) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) {
            keys.emplace_back();
            values.push_back(entry);
        } else {
            keys.push_back(entry.substr(0, eq));
            values.push_back(entry.substr(eq + 1));
        }
    }
}

} // namespace

CIniFile::~CIniFile() = default;

bool CIniFile::SetPath(const std::string& path) {
    m_path = path;
    return plat::FileExists(path);
}

bool CIniFile::SectionExists(const std::string& section) const {
    return !plat::GetPrivateProfileKeys(section, m_path).empty();
}

std::string CIniFile::GetString(const std::string& section, const std::string& key) const {
    return plat::GetPrivateProfileString(section, key, std::string(), m_path, ValueBufferSize);
}

void CIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    plat::WritePrivateProfileString(section, key, value, m_path);
}

void CIniFile::DeleteSection(const std::string& section) {
    plat::DeletePrivateProfileSection(section, m_path);
}

int CIniFile::GetSectionNames(std::vector<std::string>& names) const {
    std::string buffer;
    if (PackList(plat::GetPrivateProfileSectionNames(m_path), buffer) < 1)
        return 0;
    names = UnpackList(buffer);
    return static_cast<int>(names.size());
}

int CIniFile::GetSection(const std::string& section, std::vector<std::string>& keys,
                         std::vector<std::string>& values) const {
    std::string buffer;
    PackList(plat::GetPrivateProfileSection(section, m_path), buffer);
    SplitEntries(UnpackList(buffer), keys, values);
    return static_cast<int>(keys.size());
}

std::vector<CIniFile::Section> CIniFile::GetSections() const {
    std::vector<Section> sections;
    for (auto& [name, lines] : plat::GetPrivateProfileSections(m_path)) {
        Section section{std::move(name), {}, {}};
        SplitEntries(lines, section.keys, section.values);
        sections.push_back(std::move(section));
    }
    return sections;
}

void CIniFile::DeleteAllSections() {
    std::vector<std::string> names;
    GetSectionNames(names);
    for (const std::string& name : names)
        DeleteSection(name);
}
