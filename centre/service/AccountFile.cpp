/*
 * Keeps accounts as lines of text and checks passwords against salted PBKDF2 hashes. HasAccount,
 * Verify and SetPassword each read the file anew, cut it with Lines and use a line only if
 * ReadLine accepts it, so calls share no state but the path. SetPassword builds the whole new text
 * in memory and gives it to WritePrivateFile, which puts it in place by a rename: a reader finds
 * the old file or the new one, not a half-written one.
 */
#include "centre/service/AccountFile.h"

#include "platform/system/System.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace centre {

namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// The iteration count and salt are stored with each hash, so it can be computed again even if
// kIterations changes later.
struct Account {
    std::string name;
    int iterations = 0;
    std::vector<unsigned char> salt, hash;
};

std::string Hex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        // The high half comes first: byte 0xA7 gives 10 and 7, so "a7", and FromHex turns that
        // back with 10 * 16 + 7 = 167.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool FromHex(const std::string& text, std::vector<unsigned char>& bytes) {
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = nibble(text[i]), low = nibble(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

bool Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            std::vector<unsigned char>& hash) {
    // The size set here is also the output length asked of PBKDF2, so a derived hash has
    // kHashBytes bytes.
    hash.assign(kHashBytes, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(hash.size()), hash.data()) == 1;
}

// "<name>:pbkdf2-sha256:<iterations>:<salt>:<hash>"; false for any other line.
bool ReadLine(const std::string& line, Account& account) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, ':');)
        parts.push_back(part);
    // At most 9 digits keeps std::stoi within an int: 999999999 is below 2147483647. Because the
    // digits are checked first as well, the conversion below cannot throw.
    if (parts.size() != 5 || parts[1] != kScheme || parts[2].empty() || parts[2].size() > 9 ||
        parts[2].find_first_not_of("0123456789") != std::string::npos)
        return false;
    account.name = parts[0];
    account.iterations = std::stoi(parts[2]);
    // The hash must be exactly kHashBytes long, since Verify compares that many bytes without
    // looking at the stored size.
    return account.iterations >= AccountFile::kFewestIterations &&
           account.iterations <= AccountFile::kMostIterations && FromHex(parts[3], account.salt) &&
           !account.salt.empty() && FromHex(parts[4], account.hash) && account.hash.size() == kHashBytes;
}

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::stringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        // Without this a file with CR LF line ends would lose its accounts: 64 hex digits and a
        // "\r" make 65 characters, and FromHex refuses an odd length.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Beside the target, owner-only from the first byte, then renamed over it.
bool WritePrivateFile(const std::string& path, const std::string& bytes, std::string& error) {
    // In the same folder as the target, so the rename stays within one file system. The process ID
    // keeps two running programs from writing to the same part file.
    const std::string part = path + ".~" + std::to_string(getpid());
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + part + ": " + std::strerror(errno);
        return false;
    }
    // The mode given to open counts only when the file is created; this also narrows a part file
    // that was already there.
    bool ok = fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // The bytes must be on disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    ok = ok && fsync(fd) == 0;
    // Kept because close may change errno before the message is made.
    const int saved = errno;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(part.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(ok ? errno : saved);
        unlink(part.c_str());
        return false;
    }
    return true;
}

} // namespace

bool AccountFile::ValidName(const std::string& name) {
    // The excluded characters are separators elsewhere: ":" in the accounts file, "," and "$" in a
    // request. Bytes above 0x7E fail whether char is signed or not.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return c > ' ' && c < 0x7F && c != ',' && c != ':' && c != '$';
    });
}

bool AccountFile::ValidPassword(const std::string& password) {
    // The length 4 is given because a plain literal would end at its NUL, and a NUL in a password
    // would then pass.
    return !password.empty() && password.size() <= 256 &&
           password.find_first_of(std::string("$\r\n\0", 4)) == std::string::npos;
}

bool AccountFile::HasAccount(const std::string& name) const {
    std::string bytes;
    if (!plat::ReadFile(m_path, bytes))
        return false;
    Account account;
    for (const std::string& line : Lines(bytes))
        if (ReadLine(line, account) && account.name == name)
            return true;
    return false;
}

bool AccountFile::Verify(const std::string& name, const std::string& password) const {
    Account found;
    bool known = false;
    std::string bytes;
    if (ValidName(name) && plat::ReadFile(m_path, bytes)) {
        Account account;
        for (const std::string& line : Lines(bytes))
            if (ReadLine(line, account) && account.name == name) {
                // Copied only once the line is accepted, because ReadLine may leave a refused
                // line's fields half filled in. The first matching line counts, as in SetPassword.
                found = account;
                known = true;
                break;
            }
    }
    if (!known) {
        // The same work as a real check, against nothing.
        found.iterations = kIterations;
        found.salt.assign(kSaltBytes, 0);
        found.hash.assign(kHashBytes, 0);
    }
    std::vector<unsigned char> hash;
    if (!Derive(password, found.salt, found.iterations, hash))
        return false;
    const bool same = CRYPTO_memcmp(hash.data(), found.hash.data(), kHashBytes) == 0;
    // These conditions are joined only after the derivation. Returning early for an unknown name
    // or an unusable password would show in the time taken.
    return known && same && ValidPassword(password);
}

bool AccountFile::SetPassword(const std::string& name, const std::string& password, std::string& error,
                              int iterations) const {
    if (!ValidName(name)) {
        error = "a name is 1 to 64 printable characters without blanks, \",\", \":\" or \"$\"";
        return false;
    }
    if (!ValidPassword(password)) {
        error = "a password is 1 to 256 characters without \"$\"";
        return false;
    }
    if (iterations < kFewestIterations || iterations > kMostIterations) {
        error = "the iteration count is out of range";
        return false;
    }
    Account account;
    account.name = name;
    account.iterations = iterations;
    account.salt.assign(kSaltBytes, 0);
    if (RAND_bytes(account.salt.data(), static_cast<int>(account.salt.size())) != 1 ||
        !Derive(password, account.salt, iterations, account.hash)) {
        error = "the system gave no random salt";
        return false;
    }
    const std::string entry = name + ":" + kScheme + ":" + std::to_string(iterations) + ":" +
                              Hex(account.salt) + ":" + Hex(account.hash);

    std::string bytes;
    // A missing file means no accounts yet. One that exists but cannot be read must stop the
    // change, or the rewrite below would drop every other account.
    if (plat::FileExists(m_path) && !plat::ReadFile(m_path, bytes)) {
        error = "cannot read " + m_path;
        return false;
    }
    // Other lines stay as they are, the account's own takes the place of its old one.
    std::string text;
    bool replaced = false;
    for (const std::string& line : Lines(bytes)) {
        Account old;
        // The first line of this name is replaced and later duplicates are dropped. A line that
        // ReadLine refuses is copied through, even if it begins with this name.
        if (ReadLine(line, old) && old.name == name) {
            if (replaced)
                continue;
            text += entry + "\n";
            replaced = true;
            continue;
        }
        text += line + "\n";
    }
    if (!replaced)
        text += entry + "\n";
    return WritePrivateFile(m_path, text, error);
}

} // namespace centre
