// Replies a logger or its network module sends over the serial link, of any contents, handed to
// KelmarTool's reply dispatcher as the read rounds hand them over, each under the command it
// answers; and the reply readers the setup tools share on the same texts. Input: replies
// separated by 0xFF, each led by one byte that picks the command. Nothing may crash or grow
// without bound.
#include "FuzzApplication.h"
#include "SetupReplyReaders.h"

#include "platform/system/System.h"
#include "setup/common/CDataLog.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/kelmar/CKelvaro_SetupDlg.h"
#include "setup/kelmar/KelmarGlobals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One command of each route of the dispatcher, the link and module texts among them.
const int Commands[] = {6000,  6001,  6009,  6011,  6014,  6016,  6017,  6019,  6024,  6026,  6035,
                        6036,  10000, 10002, 10003, 10004, 10005, 10006, 10008, 10011, 10012, 10013,
                        10014, 10016, 10017, 10018, 11002, 11003, 11009, 11021, 12000, 12070, 15031,
                        16001, 19046, 19100, 19111, 19133, 19144, 20031, 30000};

CKelvaro_SetupDlg* g_Window;
plat::ScriptedPrompts* g_Prompts;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_Prompts = &fuzzapp::Start(argc, argv);
    g_Window = fuzzapp::OpenMainWindow<CKelvaro_SetupDlg>("fuzz_setup");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    g_AddressBook.clear();
    g_LastCommandMap.Clear();
    g_WifiReadQueue.clear();
    g_WifiReplyBuffer.clear();
    g_ChainedCommandCount = 0;
    g_Prompts->Clear();
    // The command log keeps every reply of a session; one input is a session of its own.
    g_Window->DataLog()->ClearLogs();
    std::size_t replies = 0;
    for (std::size_t start = 0; start < input.size() && replies < 16; ++replies) {
        std::size_t end = input.find('\xff', start);
        if (end == std::string::npos)
            end = input.size();
        const int id = Commands[static_cast<unsigned char>(input[start]) % std::size(Commands)];
        const std::string reply = input.substr(start + 1, end > start ? end - start - 1 : 0);
        start = end + 1;
        setupfuzz::ReadShared(reply);
        if (reply.empty())
            continue; // the engine hands no empty reply over
        g_CurrentCommandId = id;
        g_Window->Record().m_currentId = id;
        g_Window->DispatchReply(3, reply);
        setupfuzz::Check(g_WifiReplyBuffer.size() <= MaxSerialReplyBytes);
    }
    return 0;
}
