/*
 * Cuts the text of an INI file into lines, and answers reads and makes edits on that list. Parse
 * sorts each line into a kind and derives its name and value, while the raw text and line end are
 * what Bytes puts together again. A section is not stored as such: it is the range from its header
 * to the next header, found anew by each lookup. Edits replace whole lines through Parse, so the
 * derived fields keep matching the text. Line indexes hold only until the next insert or erase.
 */
#include "platform/system/ProfileText.h"

#include <cstring>

namespace plat {

namespace {

const char* const Crlf = "\r\n";

bool IsBlank(char c) {
    // 0x1a: the end-of-file mark old editors leave behind.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string ProfileText::Trim(const std::string& text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

bool ProfileText::SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// The order of the tests decides the kind: blank, then a closed header, then a comment, and
// whatever is left is an entry.
ProfileText::Line ProfileText::Parse(std::string text, std::string end) {
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    const std::string& t = line.text;
    std::size_t b = 0;
    std::size_t e = t.size();
    while (b < e && IsBlank(t[b]))
        ++b;
    while (e > b && IsBlank(t[e - 1]))
        --e;
    const auto trimmed = [&t](std::size_t from, std::size_t to) {
        while (from < to && IsBlank(t[from]))
            ++from;
        while (to > from && IsBlank(t[to - 1]))
            --to;
        return t.substr(from, to - from);
    };
    if (b == e) {
        line.kind = Kind::Blank;
        return line;
    }
    if (t[b] == '[') {
        // The last ']' closes the name and text after it is ignored: "[a]b] x" names "a]b".
        // Without any ']' the line falls through to the entries, so "[a=1" is the key "[a" with
        // value "1".
        const std::size_t close = t.rfind(']', e - 1);
        if (close != std::string::npos && close > b) {
            line.kind = Kind::Section;
            line.name = trimmed(b + 1, close);
            return line;
        }
    }
    if (t[b] == ';') {
        line.kind = Kind::Comment;
        return line;
    }
    line.kind = Kind::Entry;
    // The first '=' divides: " a = b=c" gives the name "a" and the value "b=c". "a=" has an empty
    // value, while "a" alone has none, which hasValue tells apart.
    const std::size_t eq = t.find('=', b);
    if (eq == std::string::npos || eq >= e) {
        line.name = t.substr(b, e - b);
    } else {
        line.name = trimmed(b, eq);
        line.value = trimmed(eq + 1, e);
        line.hasValue = true;
    }
    return line;
}

// "a\r\nb" becomes "a" ending in CR LF and "b" with no end. Empty input gives no lines, and a
// final line end adds no empty line after it.
ProfileText::ProfileText(const std::string& bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos) {
            m_lines.push_back(Parse(bytes.substr(pos), std::string()));
            break;
        }
        std::size_t textEnd = lf;
        // A CR belongs to the line end only directly before the LF; elsewhere it stays in the
        // text. The check against `pos` keeps an empty line from looking at the byte before it.
        if (textEnd > pos && bytes[textEnd - 1] == '\r')
            --textEnd;
        m_lines.push_back(Parse(bytes.substr(pos, textEnd - pos), bytes.substr(textEnd, lf + 1 - textEnd)));
        pos = lf + 1;
    }
}

// Without an edit this returns exactly the bytes that were parsed.
std::string ProfileText::Bytes() const {
    std::string out;
    std::size_t total = 0;
    for (const Line& l : m_lines)
        total += l.text.size() + l.end.size();
    out.reserve(total);
    for (const Line& l : m_lines) {
        out += l.text;
        out += l.end;
    }
    return out;
}

// Names in the list are trimmed already, so only the wanted one is trimmed here. The first match
// wins; later sections of the same name are not reached this way.
std::size_t ProfileText::FindSection(const std::string& name) const {
    const std::string wanted = Trim(name);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && SameName(m_lines[i].name, wanted))
            return i;
    return std::string::npos;
}

// The index just past the section, which is the line count for the last one; `header` must be a
// valid index.
std::size_t ProfileText::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

std::size_t ProfileText::FindKey(std::size_t header, const std::string& key) const {
    const std::string wanted = Trim(key);
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Entry && m_lines[i].hasValue && SameName(m_lines[i].name, wanted))
            return i;
    return std::string::npos;
}

std::string ProfileText::GetString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue, std::size_t size) const {
    // `size` counts a terminator too, so 5 gives at most 4 bytes. Zero must leave here, or `size -
    // 1` below would wrap around.
    if (size == 0)
        return std::string();
    std::string result;
    const std::size_t header = FindSection(section);
    // A missing section passes its npos on. FindKey must not get it: npos + 1 wraps to 0, and the
    // lines before the first header would be searched.
    const std::size_t at = header == std::string::npos ? header : FindKey(header, key);
    if (at != std::string::npos) {
        result = m_lines[at].value;
        // Matching quotes around a value are dropped on reading, as Windows does.
        if (result.size() >= 2 && (result[0] == '"' || result[0] == '\'') && result.back() == result[0])
            result = result.substr(1, result.size() - 2);
    } else {
        // The default loses its trailing blanks but keeps leading ones and quotes, unlike a value
        // from the file.
        result = defaultValue;
        while (!result.empty() && IsBlank(result.back()))
            result.pop_back();
    }
    if (result.size() > size - 1)
        result.resize(size - 1);
    return result;
}

// Tells a key with an empty value from a missing one, which GetString with an empty default
// cannot.
bool ProfileText::HasValue(const std::string& section, const std::string& key) const {
    const std::size_t header = FindSection(section);
    const std::size_t at = header == std::string::npos ? header : FindKey(header, key);
    return at != std::string::npos;
}

std::vector<std::string> ProfileText::SectionNames() const {
    std::vector<std::string> names;
    for (const Line& l : m_lines)
        if (l.kind == Kind::Section)
            names.push_back(l.name);
    return names;
}

std::vector<std::string> ProfileText::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return keys;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Entry && m_lines[i].hasValue)
            keys.push_back(m_lines[i].name);
    return keys;
}

// Comments and blank lines are left out, but entries without '=' are included, unlike in Keys.
std::vector<std::string> ProfileText::SectionLines(const std::string& section) const {
    std::vector<std::string> lines;
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return lines;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const Line& l = m_lines[i];
        if (l.kind == Kind::Entry)
            lines.push_back(EntryLine(l));
    }
    return lines;
}

// Built from the trimmed parts, so "a = b" comes out as "a=b"; quotes around the value stay.
std::string ProfileText::EntryLine(const Line& line) {
    return line.hasValue ? line.name + "=" + line.value : line.name;
}

// Entries before the first header belong to no section and are dropped. Sections sharing a name
// stay separate here.
std::vector<std::pair<std::string, std::vector<std::string>>> ProfileText::Sections() const {
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    for (const Line& l : m_lines) {
        if (l.kind == Kind::Section)
            sections.emplace_back(l.name, std::vector<std::string>());
        else if (l.kind == Kind::Entry && !sections.empty())
            sections.back().second.push_back(EntryLine(l));
    }
    return sections;
}

bool ProfileText::ValidWrite(const std::string& section, const std::string& key, const std::string& value) {
    const auto hasLineEnd = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    const std::string s = Trim(section);
    const std::string k = Trim(key);
    // Checks the untrimmed texts, because Trim would hide a line end at either edge.
    if (hasLineEnd(section) || hasLineEnd(key) || hasLineEnd(value))
        return false;
    if (s.find(']') != std::string::npos)
        return false;
    // A key starting with ';' would read back as a comment, and one with '[' could read back as a
    // header.
    if (k.empty() || k.find('=') != std::string::npos || k[0] == ';' || k[0] == '[')
        return false;
    return true;
}

// Must run before a line is added at the end, or "a=1" and "[s]" would run together as "a=1[s]".
void ProfileText::EndLastLine() {
    if (!m_lines.empty() && m_lines.back().end.empty())
        m_lines.back().end = Crlf;
}

bool ProfileText::Write(const std::string& section, const std::string& key, const std::string& value) {
    if (!ValidWrite(section, key, value))
        return false;
    const std::string s = Trim(section);
    const std::string k = Trim(key);
    const std::size_t header = FindSection(s);
    // A new section goes to the end of the file, header and key together.
    if (header == std::string::npos) {
        EndLastLine();
        m_lines.push_back(Parse("[" + s + "]", Crlf));
        m_lines.push_back(Parse(k + "=" + value, Crlf));
        return true;
    }
    const std::size_t at = FindKey(header, k);
    if (at != std::string::npos) {
        // The key keeps the spelling it has in the file.
        m_lines[at] = Parse(m_lines[at].name + "=" + value, Crlf);
        return true;
    }
    // After the section's last non-blank line, so blank lines stay between sections.
    std::size_t last = header;
    const std::size_t end = SectionEnd(header);
    // With "[a]", "x=1", "" and "[b]", a new key for "a" finds last = 1 and goes in at index 2,
    // before the blank line. Comments count as non-blank, so the key lands after them.
    for (std::size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind != Kind::Blank)
            last = i;
    if (m_lines[last].end.empty())
        m_lines[last].end = Crlf;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(last + 1), Parse(k + "=" + value, Crlf));
    return true;
}

// Removes the first match only; a second key of the same name would then be the one that reads
// find.
bool ProfileText::DeleteKey(const std::string& section, const std::string& key) {
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return false;
    const std::size_t at = FindKey(header, key);
    if (at == std::string::npos)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

// Comments and blank lines up to the next header go too, since they lie in the section's range.
bool ProfileText::DeleteSection(const std::string& section) {
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return false;
    const std::size_t end = SectionEnd(header);
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

} // namespace plat
