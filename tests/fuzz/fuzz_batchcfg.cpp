// The batch .cfg reader on any bytes: nothing may crash; a refused file keeps nothing and says
// why; what a file gave writes out and reads back as the same commands.
#include "platform/system/System.h"
#include "setup/common/BatchCfgFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define Check(ok) CheckAt((ok), #ok, __LINE__)

namespace {

void CheckAt(bool ok, const char* what, int line) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_batchcfg.cpp:%d: %s\n", line, what);
        std::abort();
    }
}

} // namespace

// A key file that does not exist: sealed values stay unreadable, and the user's own key is
// never read.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::SetSealKeyFileForTest("/nonexistent/fuzz_batchcfg/seal.key");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    BatchCfgContents contents;
    const bool read = ReadBatchCfgText(bytes, contents);
    if (!contents.refusal.empty()) {
        Check(!read);
        Check(contents.commands.empty() && contents.recordsRead == 0 && contents.sealedUnreadable == 0);
        return 0;
    }
    if (!read)
        return 0;
    Check(static_cast<int>(contents.commands.size()) <= contents.recordsRead);

    std::vector<BatchCfgRow> rows;
    for (const auto& [id, command] : contents.commands)
        rows.push_back({id, command});
    const std::string written = BatchCfgText(rows, 0);
    if (written.empty())
        return 0; // a command too long for a start tag
    BatchCfgContents again;
    Check(ReadBatchCfgText(written, again));
    Check(again.refusal.empty());
    Check(again.recordsRead == static_cast<int>(rows.size()));
    Check(again.commands == contents.commands);
    return 0;
}
