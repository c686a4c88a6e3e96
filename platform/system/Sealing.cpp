// Password sealing: AES-256-GCM under a random per-user key kept in a file that only its owner
// can read. A sealed text is SealedPrefix followed by Base64 of nonce | ciphertext | tag.
#include "platform/system/System.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// These sizes are part of the stored format: UnsealSecret cuts the decoded bytes by them and
// ReadKey accepts only a file of exactly KeySize bytes. Changing one makes existing keys or sealed
// texts unusable.
constexpr std::size_t KeySize = 32;
constexpr std::size_t NonceSize = 12;
constexpr std::size_t TagSize = 16;
using Key = std::array<unsigned char, KeySize>;

// The mutex guards every other field. `key` means something only while `loaded` is set, as a
// failed read may leave part of a key in it.
struct KeyCache {
    std::mutex mutex;
    std::string overridePath;
    bool loaded = false;
    Key key{};
};
KeyCache g_Key;

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each three bytes become four characters of six bits. A single byte "A" (0x41) gives v =
// 0x410000, whose top two sixes are both 16, hence "QQ==".
std::string Base64Encode(const std::string& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as `i + 2 < size`, since `size - 2` would wrap around for shorter input.
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size())
            v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += i + 1 < in.size() ? Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// '=' gives -1 as well, so padding outside its allowed place is refused like any other foreign
// character.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Strict: whole groups of four, padding only at the end.
bool Base64Decode(const std::string& in, std::string& out) {
    // On false, `out` may still hold the groups decoded before the bad one. Empty input succeeds
    // with an empty result, so the caller must check the length.
    out.clear();
    if (in.size() % 4 != 0)
        return false;
    for (std::size_t i = 0; i < in.size(); i += 4) {
        const bool last = i + 4 == in.size();
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = in[i + j];
            if (c == '=' && last && j >= 2) {
                v[j] = 0;
                ++pad;
                continue;
            }
            // Once padding has begun nothing but padding may follow: "QQ=A" is refused.
            if (pad > 0)
                return false;
            v[j] = Base64Value(c);
            if (v[j] < 0)
                return false;
        }
        // "QQ==" gives 0x410000 and passes; "QR==" gives 0x411000, whose low 16 bits are not zero,
        // and is refused.
        const unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        // Bits under the padding must be zero, so that one value has one text only.
        if ((pad == 1 && (bits & 0xFF) != 0) || (pad == 2 && (bits & 0xFFFF) != 0))
            return false;
        out += static_cast<char>((bits >> 16) & 255);
        if (pad < 2)
            out += static_cast<char>((bits >> 8) & 255);
        if (pad < 1)
            out += static_cast<char>(bits & 255);
    }
    return true;
}

// A relative HOME is ignored in favour of the password database. The strings of `entry` lie in
// `buffer`, so the folder is copied into the result before that goes. Empty when neither source
// has one.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

// A relative XDG_CONFIG_HOME is ignored too. An empty result means there is no place for a key,
// and GetKey then fails.
std::string DefaultKeyPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const std::string home = HomeFolder();
        if (home.empty())
            return std::string();
        base = JoinPath(home, ".config");
    }
    return JoinPath(JoinPath(base, "corvane"), "seal.key");
}

// Creates the missing folders above `path`, new ones for the owner only.
bool MakeParents(const std::string& path) {
    // The search starts at 1 to pass over the root, and the part after the last slash is never
    // made, as it is the file: "/a/b/seal.key" makes "/a", then "/a/b".
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Missing alone allows a new key to be made; Bad stands for every other failure, so that an
// existing file is left in place.
enum class KeyState { Loaded, Missing, Bad };

// The checks use the open descriptor, not the path, so the file examined is the one read. With
// O_NOFOLLOW a link at the path fails to open and counts as Bad. `key` is complete only when
// Loaded is returned.
KeyState ReadKey(const std::string& path, Key& key) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyState::Missing : KeyState::Bad;
    struct stat st {};
    KeyState state = KeyState::Bad;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        static_cast<std::size_t>(st.st_size) == KeySize) {
        // A key that others could read is taken back to the owner before it is used again.
        if ((st.st_mode & 077) != 0)
            fchmod(fd, 0600);
        std::size_t done = 0;
        while (done < KeySize) {
            const ssize_t n = read(fd, key.data() + done, KeySize - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        if (done == KeySize)
            state = KeyState::Loaded;
    }
    close(fd);
    return state;
}

// Writes a new random key beside the target and links it into place: link never replaces a
// key that another process made meanwhile, and a reader never sees half a key.
KeyState CreateKey(const std::string& path, Key& key) {
    if (!MakeParents(path))
        return KeyState::Bad;
    static std::atomic<unsigned> counter{0};
    const std::string temp = path + ".~" + std::to_string(getpid()) + "." + std::to_string(counter++);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return KeyState::Bad;
    Key fresh{};
    // The key is synced before it gets its final name, so a crash cannot leave that name on an
    // incomplete key. A short write counts as failure.
    bool ok = fchmod(fd, 0600) == 0 && RAND_bytes(fresh.data(), static_cast<int>(KeySize)) == 1 &&
              write(fd, fresh.data(), KeySize) == static_cast<ssize_t>(KeySize) && fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    if (!ok) {
        unlink(temp.c_str());
        OPENSSL_cleanse(fresh.data(), fresh.size());
        return KeyState::Bad;
    }
    const int linked = link(temp.c_str(), path.c_str());
    // Saved at once, because the unlink below may change errno.
    const int linkError = errno;
    unlink(temp.c_str());
    if (linked == 0) {
        key = fresh;
        OPENSSL_cleanse(fresh.data(), fresh.size());
        return KeyState::Loaded;
    }
    OPENSSL_cleanse(fresh.data(), fresh.size());
    // Another process made its key first. That one is taken and the fresh one dropped, so both
    // seal with the same key.
    if (linkError == EEXIST)
        return ReadKey(path, key);
    return KeyState::Bad;
}

// The user's key; made on first use when `create` is set. An existing key that cannot be read
// is never replaced, since that would lose every value sealed with it.
bool GetKey(bool create, Key& key) {
    // Held across reading and creating, so that threads asking at the same time share one key. A
    // failure is not remembered: the next call tries the file again.
    std::lock_guard<std::mutex> lock(g_Key.mutex);
    if (g_Key.loaded) {
        key = g_Key.key;
        return true;
    }
    const std::string path = g_Key.overridePath.empty() ? DefaultKeyPath() : g_Key.overridePath;
    if (path.empty())
        return false;
    KeyState state = ReadKey(path, g_Key.key);
    if (state == KeyState::Missing && create)
        state = CreateKey(path, g_Key.key);
    if (state != KeyState::Loaded)
        return false;
    g_Key.loaded = true;
    key = g_Key.key;
    return true;
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// The prefix is authenticated with the ciphertext though not encrypted, so sealing and unsealing
// must pass the same bytes. IsSealed looks for it as well: after a change of the prefix, older
// sealed texts would be taken for plain ones.
const unsigned char* Aad() {
    return reinterpret_cast<const unsigned char*>(SealedPrefix);
}
int AadSize() {
    return static_cast<int>(std::strlen(SealedPrefix));
}

} // namespace

// Clearing `loaded` makes the next GetKey read from the new path; an empty path brings back the
// default one.
void SetSealKeyFileForTest(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_Key.mutex);
    g_Key.overridePath = path;
    g_Key.loaded = false;
    OPENSSL_cleanse(g_Key.key.data(), g_Key.key.size());
}

// compare clips to the length of `stored`, so a text shorter than the prefix just fails to match.
bool IsSealed(const std::string& stored) {
    return stored.compare(0, std::strlen(SealedPrefix), SealedPrefix) == 0;
}

// An empty result means failure and nothing else: even an empty secret seals to the prefix and 40
// characters, the Base64 of 12 nonce and 16 tag bytes.
std::string SealSecret(const std::string& plain) {
    Key key{};
    if (!GetKey(true, key))
        return std::string(); // never fall back to storing the secret in the clear
    unsigned char nonce[NonceSize];
    std::string sealed;
    Cipher ctx(EVP_CIPHER_CTX_new());
    std::string body(plain.size(), '\0');
    unsigned char tag[TagSize];
    int len = 0;
    int total = 0;
    // The nonce length must be set before the nonce is given, hence the two init calls. The nonce
    // is drawn anew for each call, as GCM must not repeat one under the same key; equal secrets
    // therefore seal to different texts.
    bool ok = ctx && RAND_bytes(nonce, sizeof nonce) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, Aad(), AadSize()) == 1;
    // After the prefix was fed in, `len` holds the prefix's length. `total` takes it over only
    // after a body was encrypted, and stays 0 for an empty secret.
    if (ok && !plain.empty()) {
        ok = EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(body.data()), &len,
                               reinterpret_cast<const unsigned char*>(plain.data()),
                               static_cast<int>(plain.size())) == 1;
        total = len;
    }
    // The tag can be fetched only after the final step.
    ok = ok &&
         EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(body.data()) + total, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok)
        return std::string();
    const std::string raw = std::string(reinterpret_cast<char*>(nonce), NonceSize) + body +
                            std::string(reinterpret_cast<char*>(tag), TagSize);
    OPENSSL_cleanse(body.data(), body.size());
    return std::string(SealedPrefix) + Base64Encode(raw);
}

// A text without the prefix is passed through as it is and counts as success. On false `plain` is
// empty.
bool UnsealSecret(const std::string& stored, std::string& plain) {
    plain.clear();
    if (!IsSealed(stored)) {
        plain = stored;
        return true;
    }
    std::string raw;
    // The length check also keeps the subtraction for `bodySize` from wrapping around.
    if (!Base64Decode(stored.substr(std::strlen(SealedPrefix)), raw) || raw.size() < NonceSize + TagSize)
        return false;
    Key key{};
    // No key is made here, since a new one could not open a text sealed earlier.
    if (!GetKey(false, key))
        return false;
    const std::size_t bodySize = raw.size() - NonceSize - TagSize;
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.data());
    const auto* body = nonce + NonceSize;
    std::string tag = raw.substr(NonceSize + bodySize);
    std::string out(bodySize, '\0');
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, Aad(), AadSize()) == 1;
    if (ok && bodySize > 0) {
        ok = EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, body,
                               static_cast<int>(bodySize)) == 1;
        total = len;
    }
    // The final step compares the tag, so it must be set before. Until that succeeds the bytes in
    // `out` are unverified, and they are wiped instead of returned if it fails.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        return false;
    }
    plain = out;
    OPENSSL_cleanse(out.data(), out.size());
    return true;
}

// A text that cannot be opened is handed back still sealed, so that StoredSecret can later save it
// unchanged instead of losing it.
std::string OpenStoredSecret(const std::string& stored) {
    std::string plain;
    return UnsealSecret(stored, plain) ? plain : stored;
}

// OpenStoredSecret leaves the prefix on what it could not open, and that marks such a value here.
bool IsUnopenedSecret(const std::string& held) {
    return IsSealed(held);
}

// Sealing an unopened value again would wrap it twice, so it goes back as it came. For other
// values an empty result means that sealing failed.
std::string StoredSecret(const std::string& held) {
    return IsUnopenedSecret(held) ? held : SealSecret(held);
}

} // namespace plat
