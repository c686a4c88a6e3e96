// Replies a logger or its network module sends over the serial link, of any contents, handed to
// FenwitTool's batch dispatcher while a batch's command waits for its answer, and the shared
// reply readers on the same texts. Input: replies separated by 0xFF, each led by one byte that
// picks the batch and one that picks its command. Nothing may crash or grow without bound.
#include "FuzzApplication.h"
#include "SetupReplyReaders.h"

#include "platform/system/System.h"
#include "setup/common/CDataLog.h"
#include "setup/fenwit/CKelvaroSetup.h"
#include "setup/fenwit/CKelvaro_SetupDlg.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace {

const int Batches[] = {BATCH_CONNECT,       BATCH_PROFILE,     BATCH_QUERY_SETUP, BATCH_QUERY_ANALOG,
                       BATCH_QUERY_DIGITAL, BATCH_QUERY_RELAY, BATCH_MODULE,      BATCH_VERSION,
                       BATCH_STATUS,        BATCH_INIT,        BATCH_SETUP_ROWS,  BATCH_RECORDS,
                       BATCH_CALIBRATION,   BATCH_RELAY_1,     BATCH_RELAY_2,     BATCH_SINGLE};
const int Commands[] = {6000,  6001,  6009,  6011,  6012,  6014,  6016,  6017,  6024,  6035,  6036,
                        10000, 10001, 10002, 10003, 10004, 10005, 10006, 10011, 10012, 10013, 10014,
                        10016, 11002, 11003, 12052, 12070, 12100, 13004, 15021, 19100};

CKelvaro_SetupDlg* g_Window;
plat::ScriptedPrompts* g_Prompts;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_Prompts = &fuzzapp::Start(argc, argv);
    g_Window = fuzzapp::OpenMainWindow<CKelvaro_SetupDlg>("fuzz_fenwit");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    g_AddressBook.clear();
    g_LastCommandMap.Clear();
    g_Prompts->Clear();
    std::size_t replies = 0;
    for (std::size_t start = 0; start + 1 < input.size() && replies < 16; ++replies) {
        std::size_t end = input.find('\xff', start);
        if (end == std::string::npos)
            end = input.size();
        const int batch = Batches[static_cast<unsigned char>(input[start]) % std::size(Batches)];
        const int id = Commands[static_cast<unsigned char>(input[start + 1]) % std::size(Commands)];
        const std::string reply = end > start + 2 ? input.substr(start + 2, end - start - 2) : std::string();
        start = end + 1;
        setupfuzz::ReadShared(reply);
        // A batch of one command, sent and waiting, as the batch thread leaves it.
        g_Batch.ClearCommands();
        g_Batch.Finish();
        if (!g_Batch.Fill(batch, "Fuzz", {{id, "HKLNVE#CHEACK1#"}}) || !g_Batch.Begin())
            continue;
        g_Batch.MarkHeadSent();
        g_CurrentCommandId = id;
        g_Window->DispatchReply(reply);
    }
    g_Batch.ClearCommands();
    g_Batch.Finish();
    g_Window->DevicePages()->DataLog()->ClearLogs();
    return 0;
}
