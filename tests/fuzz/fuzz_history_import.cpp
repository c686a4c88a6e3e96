// A .log file of any contents imported into the history view as a person imports one: into a
// chart of one logger's channels, a chart of one channel across loggers, and the data list. The
// first byte picks which, the rest is the file. Nothing may crash or grow past the file's size.
#include "FuzzApplication.h"

#include "client/history/CHistoryDataDlg.h"
#include "client/history/CImportDialog.h"
#include "client/records/ViewState.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using D = CHistoryDataDlg;

std::string Program() {
    return "/tmp/fuzz_import_" + std::to_string(getpid());
}

void MakeFolders(const std::string& folder) {
    for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        plat::CreateDirectory(folder.substr(0, at));
    plat::CreateDirectory(folder);
}

// Profile 0 charts one logger's channels, profile 1 one channel across loggers, profile 2 lists.
void WriteChartSettings(int profile, int grouping, const std::string& subject, const std::string& lines) {
    const std::string folder =
        plat::JoinPath(ProfilePath(g_Settings.RunMode, 0), "GraphicsFolder" + std::to_string(profile));
    MakeFolders(folder);
    plat::WriteFileAtomic(plat::JoinPath(folder, "ChartConfig.ini"),
                          "[CHART_TYPE]\r\nType=" + std::to_string(grouping) +
                              "\r\nDraw=0\r\nChannel=" + subject + "\r\n");
    plat::WriteFileAtomic(
        plat::JoinPath(folder, subject + ".ini"),
        "[CHART_COLOR]\r\nSystem=200200200\r\n[CHART_TIME]\r\nInterval=300\r\n[CH_SELECT]\r\n" + lines +
            "[CH_COLOR]\r\nCH0=255160000\r\nCH1=000200255\r\n");
}

plat::ScriptedPrompts* g_Prompts;
plat::Window* g_Host;
D* g_View;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_Prompts = &fuzzapp::Start(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    MakeFolders(Program());
    plat::SetExeFolderForTest(Program());
    g_Settings.RunMode = 1;
    g_Settings.LinkMode = 1;
    WriteChartSettings(0, 0, "AAA001", "CH0=A01\r\nCH1=A03\r\n");
    WriteChartSettings(1, 1, "A01", "CH0=AAA001\r\nCH1=AAA002\r\n");
    ProfileDisplayModes[0] = D::ModeChart;
    ProfileDisplayModes[1] = D::ModeChart;
    ProfileDisplayModes[2] = D::ModeListing;
    g_Host = new plat::Window;
    g_Host->resize(942, 525);
    g_View = new D;
    g_View->SetMainWindow(g_Host);
    g_View->SetScreenSize(QSize(942, 525 + 84));
    g_View->Create(g_Host);
    g_View->setGeometry(0, 0, 942, 525);
    g_Host->show();
    g_View->show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int profile = data[0] % 3;
    const char* prefix[] = {"CS_", "CM_", "L_"};
    const std::string path = plat::JoinPath(Program(), std::string(prefix[profile]) + "Data_logs.log");
    plat::WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    g_View->SelectProfile(profile);
    g_Prompts->Clear();
    g_Prompts->fileAnswers.push_back(path);
    g_Prompts->modalScripts.push_back([](plat::Dialog& d) {
        d.Fire(CImportDialog::IDC_BROWSE);
        d.Fire(plat::IDOK);
    });
    g_View->Fire(D::IDC_IMPORT);
    QCoreApplication::processEvents();
    return 0;
}
