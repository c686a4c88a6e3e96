// The client's INI file: one path, and every read or write goes straight to the file through
// the private-profile functions, so two objects on one path always see each other's writes.
#pragma once

#include <string>
#include <vector>

class CIniFile {
public:
    CIniFile() = default;
    virtual ~CIniFile();

    // Stores the path in every case; true only when it names an existing file (not a folder).
    bool SetPath(const std::string& path);
    const std::string& GetPath() const { return m_path; }

    // True when the section holds at least one key.
    bool SectionExists(const std::string& section) const;
    // At most 259 characters; "" when the file, the section or the key is missing.
    std::string GetString(const std::string& section, const std::string& key) const;
    // A write that fails (unwritable path, a value with a line end) is not reported.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void DeleteSection(const std::string& section);
    // Section names in file order; the count. An empty or missing file returns 0 and leaves
    // `names` as it was.
    int GetSectionNames(std::vector<std::string>& names) const;
    // The section's entries split at their first '=' (an entry without one gives an empty key
    // and the whole entry as value); the number of keys. An empty or missing section gives one
    // entry with an empty key and an empty value, which callers are written against.
    int GetSection(const std::string& section, std::vector<std::string>& keys,
                   std::vector<std::string>& values) const;
    struct Section {
        std::string name;
        std::vector<std::string> keys, values; // as GetSection splits them; none for an empty section
    };
    // Every section in file order from one read of the file, however many it holds; a name that
    // comes again is listed again with the lines under it.
    std::vector<Section> GetSections() const;
    // Removes every section; the file itself stays.
    void DeleteAllSections();

private:
    std::string m_path;
};
