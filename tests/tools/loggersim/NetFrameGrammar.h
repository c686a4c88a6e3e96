// An independent reading of the network frame grammar, for checking what the simulator sends:
//   "#ST" kind-letter ":" id(6 alnum) "," code(3 digits) ";" { key ":" value ";" } "#"
// plus the key look-up the client uses (first occurrence of the key, value up to the next ";").
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace netgrammar {

struct Frame {
    bool ok = false;
    std::string why;
    std::string kind, id, code;
    std::vector<std::string> keys; // in frame order
    std::map<std::string, std::string> values;
    std::vector<std::string> bare; // items without a key
};

inline Frame Check(const std::string& text) {
    Frame f;
    static const std::regex head("^#(ST[A-Z]):([A-Za-z0-9]{6}),([0-9]{3});");
    std::smatch m;
    if (!std::regex_search(text, m, head)) {
        f.why = "bad head";
        return f;
    }
    f.kind = m[1];
    f.id = m[2];
    f.code = m[3];
    if (text.size() < 17 || text.back() != '#') {
        f.why = "no closing #";
        return f;
    }
    std::string body = text.substr(16, text.size() - 17);
    static const std::regex item("^([A-Z]+[0-9]*):([ -~]*)$");
    std::size_t at = 0;
    while (at < body.size()) {
        std::size_t semi = body.find(';', at);
        if (semi == std::string::npos) {
            f.why = "field without ;";
            return f;
        }
        std::string field = body.substr(at, semi - at);
        if (field.find('#') != std::string::npos) {
            f.why = "# inside a field";
            return f;
        }
        std::smatch km;
        if (std::regex_match(field, km, item)) {
            std::string key = km[1];
            if (f.values.count(key)) {
                f.why = "key twice: " + key;
                return f;
            }
            f.keys.push_back(key);
            f.values[key] = km[2];
        } else {
            f.bare.push_back(field);
        }
        at = semi + 1;
    }
    // Every key must be found first where it stands, as the client searches the whole text
    // (";T:" and ";D:" are looked up with their ";", since "D:" also stands in "#STD:").
    for (const auto& key : f.keys) {
        std::string probe = (key == "T" || key == "D" ? ";" : "") + key + ":";
        std::size_t first = text.find(probe);
        std::size_t own = probe[0] == ';' ? first : text.find(";" + probe) + 1;
        if (first != own) {
            f.why = "key " + key + " found early";
            return f;
        }
    }
    f.ok = true;
    return f;
}

// The client's look-up: first occurrence of key, text after it up to the next ";".
inline std::string ExtractKeyValue(const std::string& text, const std::string& key) {
    std::size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    std::size_t end = text.find(';', at + key.size());
    if (end == std::string::npos)
        return std::string();
    return text.substr(at + key.size(), end - at - key.size());
}

inline bool IsTimeForm(const std::string& tm) {
    static const std::regex forms(
        "^([0-9]{10}|[0-9]{12}|[0-9]{2}-[0-9]{2}-20[0-9]{2} [0-9]{2}:[0-9]{2}(:[0-9]{2})?)$");
    return std::regex_match(tm, forms);
}

} // namespace netgrammar
