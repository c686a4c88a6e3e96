// The private-profile functions: every call reads the file afresh and every change rewrites it
// whole through WriteFileAtomic, so no reader ever sees half a file.
#include "platform/system/ProfileText.h"
#include "platform/system/System.h"

#include <climits>
#include <mutex>

namespace plat {

namespace {

// Read-modify-write of one file must not interleave with another thread's.
std::mutex g_ProfileMutex;

ProfileText Load(const std::string& file) {
    std::string bytes;
    ReadFile(file, bytes); // a missing file reads as empty
    return ProfileText(bytes);
}

// Loads the file for a change; false when it exists but cannot be read, so that it is never
// replaced by an empty one.
bool LoadForChange(const std::string& file, ProfileText& text) {
    std::string bytes;
    if (!ReadFile(file, bytes) && FileExists(file))
        return false;
    text = ProfileText(bytes);
    return true;
}

} // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file,
                                    std::size_t size) {
    std::lock_guard<std::mutex> lock(g_ProfileMutex);
    return Load(file).GetString(section, key, defaultValue, size);
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& file) {
    const std::string text = GetPrivateProfileString(section, key, std::string(), file);
    if (text.empty())
        return defaultValue;
    // Decimal with an optional sign, up to the first other character; too large values clamp.
    std::size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file) {
    if (!ProfileText::ValidWrite(section, key, value))
        return false;
    std::lock_guard<std::mutex> lock(g_ProfileMutex);
    ProfileText text;
    if (!LoadForChange(file, text) || !text.Write(section, key, value))
        return false;
    return WriteFileAtomic(file, text.Bytes());
}

bool WritePrivateProfileStrings(const std::string& section,
                                const std::vector<std::pair<std::string, std::string>>& entries,
                                const std::string& file) {
    std::lock_guard<std::mutex> lock(g_ProfileMutex);
    ProfileText text;
    if (!LoadForChange(file, text))
        return false;
    for (const auto& [key, value] : entries)
        if (ProfileText::ValidWrite(section, key, value))
            text.Write(section, key, value);
    return WriteFileAtomic(file, text.Bytes());
}

bool DeletePrivateProfileKey(const std::string& section, const std::string& key, const std::string& file) {
    std::lock_guard<std::mutex> lock(g_ProfileMutex);
    if (!FileExists(file))
        return true;
    ProfileText text;
    if (!LoadForChange(file, text))
        return false;
    if (!text.DeleteKey(section, key))
        return true; // nothing to remove
    return WriteFileAtomic(file, text.Bytes());
}

bool DeletePrivateProfileSection(const std::string& section, const std::string& file) {
    std::lock_guard<std::mutex> lock(g_ProfileMutex);
    if (!FileExists(file))
        return true;
    ProfileText text;
    if (!LoadForChange(file, text))
        return false;
    if (!text.DeleteSection(section))
        return true;
    return WriteFileAtomic(file, text.Bytes());
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file) {
    std::lock_guard<std::mutex> lock(g_ProfileMutex);
    return Load(file).SectionNames();
}

std::vector<std::string> GetPrivateProfileKeys(const std::string& section, const std::string& file) {
    std::lock_guard<std::mutex> lock(g_ProfileMutex);
    return Load(file).Keys(section);
}

std::vector<std::string> GetPrivateProfileSection(const std::string& section, const std::string& file) {
    std::lock_guard<std::mutex> lock(g_ProfileMutex);
    return Load(file).SectionLines(section);
}

std::vector<std::pair<std::string, std::vector<std::string>>>
GetPrivateProfileSections(const std::string& file) {
    std::lock_guard<std::mutex> lock(g_ProfileMutex);
    return Load(file).Sections();
}

} // namespace plat
