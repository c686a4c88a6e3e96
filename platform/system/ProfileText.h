// The text of one INI file, parsed line by line, with the edits the private-profile functions
// make. Lines that an edit does not touch keep their bytes and line ends; lines it writes end
// in CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace plat {

class ProfileText {
public:
    ProfileText() = default;
    explicit ProfileText(const std::string& bytes);

    std::string Bytes() const;

    // Reads follow the first section of the name and, in it, the first key of the name. A line
    // without '=' is no key: the key lists leave it out and reads and writes pass it by.
    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          std::size_t size) const;
    bool HasValue(const std::string& section, const std::string& key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> Keys(const std::string& section) const;
    std::vector<std::string> SectionLines(const std::string& section) const;
    // Every section header in file order with the lines up to the next header, each as
    // SectionLines gives them: one pass, however many sections there are.
    std::vector<std::pair<std::string, std::vector<std::string>>> Sections() const;

    // False when a name or value would not survive a round trip through the file (a line end,
    // '=' in a key, ']' in a section name, ...): such a write would plant other keys.
    bool Write(const std::string& section, const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

    static std::string Trim(const std::string& text);
    static bool SameName(const std::string& a, const std::string& b);
    static bool ValidWrite(const std::string& section, const std::string& key, const std::string& value);

private:
    enum class Kind { Blank, Comment, Section, Entry };
    struct Line {
        std::string text; // without its line end
        std::string end;  // "\r\n", "\n" or "" for a last line without one
        Kind kind = Kind::Blank;
        std::string name;      // section name or key, trimmed
        std::string value;     // trimmed, entries only
        bool hasValue = false; // the entry has a '='
    };
    static Line Parse(std::string text, std::string end);
    std::size_t FindSection(const std::string& name) const; // index of the header or npos
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, const std::string& key) const; // entries with '=' only
    static std::string EntryLine(const Line& line);
    void EndLastLine();

    std::vector<Line> m_lines;
};

} // namespace plat
