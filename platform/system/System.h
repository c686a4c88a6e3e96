// The program's place on the machine: its folder, its single instance, its rights, and the
// private-profile (INI) functions with the rules Windows programs rely on.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// The program folder: where the program keeps its settings and working files, without a
// trailing slash. Decided once: the executable's own folder for a copy in a folder the user may
// write to; for an installed program (or one in a folder it may not write) the user's folder of
// it, $XDG_DATA_HOME/<Program> (~/.local/share/<Program>), made when missing. The names and
// layout inside are the same either way. Tests may override it so that every case gets a
// temporary program folder of its own.
std::string GetExeFolder();
void SetExeFolderForTest(const std::string& folder); // empty restores the real one

// The folder of the running executable itself, and its file name.
std::string GetProgramFolder();
std::string GetProgramName();
// The folder beside an install's bin folder that holds the read-only files shipped with the
// programs (<prefix>/share/corvane); empty when `exeFolder` is not an install's.
std::string InstallShareFolder(const std::string& exeFolder);
// $XDG_DATA_HOME/<program> when XDG_DATA_HOME is absolute, else ~/.local/share/<program>.
std::string UserDataFolder(const std::string& program);
// The rule of GetExeFolder for an executable in `exeFolder`; makes the user's folder it chooses.
std::string ChooseWorkingFolder(const std::string& exeFolder, const std::string& program);
// A file shipped with the programs (the alarm sound, the simulator's sample settings): beside
// the executable, else in the install's share folder; empty when neither holds it.
std::string FindInstalledFile(const std::string& name);
// The same, but a file of that name in the program folder comes first (a user's own sound).
std::string FindProgramFile(const std::string& name);

// Joins folder and name with one '/'. Backslashes in name (as the programs' own texts write
// paths) are turned into '/'.
std::string JoinPath(const std::string& folder, const std::string& name);

// A name that stays a file in the folder it is joined to: not empty, not "." or "..", at most
// 200 bytes, without a path separator, a control byte or a character Windows refuses in names.
bool IsPlainFileName(const std::string& name);

bool FileExists(const std::string& path);
// A plain file (not a folder, pipe or device), which can be read to its end.
bool IsRegularFile(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates one folder level; true when it exists afterwards.
bool CreateDirectory(const std::string& path);
bool DeleteFile(const std::string& path);
// Writes the whole file beside the target and renames it over, so a crash never leaves half a
// file. True only when every byte reached the disk and the rename succeeded.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);
bool ReadFile(const std::string& path, std::string& bytes);

// Single instance: holds a lock file (flock) in the user's runtime folder while the process
// lives, named after `name` and the scope below. The lock goes with the process however it ends.
// Lock files go to this folder instead of the user's runtime folder; empty restores it.
void SetInstanceLockFolderForTest(const std::string& folder);

// What one copy per user covers: the display the program's windows go to, or, without one (no
// display, or the offscreen platform), the program folder.
std::string InstanceScope();

class InstanceLock {
public:
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // True when another live process of this user holds the lock in the same scope.
    bool AlreadyRunning() const { return m_alreadyRunning; }
    // That process as it wrote itself into the lock file (0 and empty when it could not be read).
    long HolderProcessId() const { return m_holderPid; }
    const std::string& HolderFolder() const { return m_holderFolder; }
    // `text` followed by the running copy's process id and program folder.
    std::string RunningText(const std::string& text) const;

private:
    void ReadHolder();
    int m_fd = -1;
    bool m_alreadyRunning = false;
    long m_holderPid = 0;
    std::string m_holderFolder;
};

// True for root and for members of the sudo, wheel or admin groups.
bool IsAdministrator();
// What tells a person without those rights how to get them here, for `program`.
std::string AdministratorRightsText(const std::string& program);

// Private-profile functions with the Windows rules: section and key names compared without
// case, blanks around names and values trimmed, a new key goes to the end of its section and a
// new section to the end of the file, CR LF written, LF or CR LF read, bytes kept as they are.
// `size` is the caller's buffer in characters including the terminator: a longer value is cut
// to size - 1 characters, as the Windows call does.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file,
                                    std::size_t size = 260);
int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& file);
// key empty (std::nullopt in Windows) is not offered; use the functions below.
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file);
// Several keys of one section in one rewrite of the file, each by the rule of
// WritePrivateProfileString, in order; an entry that could not survive the file (see
// ProfileText::ValidWrite) is left out. False when the file could not be read or written.
bool WritePrivateProfileStrings(const std::string& section,
                                const std::vector<std::pair<std::string, std::string>>& entries,
                                const std::string& file);
bool DeletePrivateProfileKey(const std::string& section, const std::string& key, const std::string& file);
bool DeletePrivateProfileSection(const std::string& section, const std::string& file);
// Section names in file order; keys of one section in file order; "key=value" lines of a section.
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file);
std::vector<std::string> GetPrivateProfileKeys(const std::string& section, const std::string& file);
std::vector<std::string> GetPrivateProfileSection(const std::string& section, const std::string& file);
// Every section in file order with its lines as GetPrivateProfileSection gives them, from one
// read of the file (a name that comes twice is listed twice, each with the lines under it).
std::vector<std::pair<std::string, std::vector<std::string>>>
GetPrivateProfileSections(const std::string& file);

// Password sealing in place of the per-user data protection: authenticated encryption
// (AES-256-GCM) with a per-user key file readable by its owner only. A sealed value is text and
// starts with SealedPrefix, so a plain value typed into a file is told apart.
inline constexpr const char* SealedPrefix = "sealed1:";
std::string SealSecret(const std::string& plain);
bool IsSealed(const std::string& stored);
// False when the value is sealed but cannot be opened (wrong key, altered text): `plain` is then
// empty. A value without the prefix is returned as it is (true).
bool UnsealSecret(const std::string& stored, std::string& plain);
// A stored secret as the programs hold it: the plain text when it opens (or was never sealed);
// a value this user's key cannot open (a file written by another user or on another machine)
// stays the sealed text as it stands. Such an unopened secret is never used to log in or sent,
// and StoredSecret writes it back untouched until a new one is typed.
std::string OpenStoredSecret(const std::string& stored);
bool IsUnopenedSecret(const std::string& held);
// What a file keeps for a held secret: an unopened one as it stands, any other sealed anew
// (empty when sealing fails: never the plain text).
std::string StoredSecret(const std::string& held);
// Where the key lives: $XDG_CONFIG_HOME/corvane/seal.key (or ~/.config/...). Tests point it at
// a temporary folder.
void SetSealKeyFileForTest(const std::string& path);

// Clipboard text (UI thread).
void SetClipboardText(const std::string& text);
std::string GetClipboardText();

} // namespace plat
