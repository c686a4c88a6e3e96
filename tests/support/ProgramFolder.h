// A program folder of its own for a test: the programs' files, the sealing key and the
// single-instance locks all live in it, so no test touches the user's own or another test's.
#pragma once

#include "platform/system/System.h"
#include "support/TempFolder.h"

#include <string>

class ProgramFolder {
public:
    ProgramFolder() { Use(m_dir.Path()); }
    ~ProgramFolder() { Use(std::string()); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::string& Path() const { return m_dir.Path(); }
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    static void Use(const std::string& folder) {
        plat::SetExeFolderForTest(folder);
        plat::SetSealKeyFileForTest(folder.empty() ? folder : folder + "/key/seal.key");
        plat::SetInstanceLockFolderForTest(folder.empty() ? folder : folder + "/locks");
    }
    TempFolder m_dir;
};
