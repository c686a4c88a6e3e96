// A split-screen pane's settings file and the chart-graphics files with arbitrary contents: the
// readers and a paint of the pane with readings from its settings must neither crash nor grow
// without bound. The same bytes stand for Chart0.ini, WindowName.ini, ChartConfig.ini and the
// subject file ChartConfig.ini names.
#include "FuzzApplication.h"

#include "client/charts/ChartGraphicsFiles.h"
#include "client/charts/ChartWindow.h"
#include "client/charts/PaintChartWindow.h"
#include "client/charts/ReadChartIni.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"
#include "platform/gdi/Dc.h"
#include "platform/system/System.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char* const Readings[] = {"21.5", "-40", "1e308", "-1e308", "nan", "inf", "data error", "", "99999"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzapp::Start(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::string program = "/tmp/fuzz_chart_" + std::to_string(getpid());
    plat::CreateDirectory(program);
    plat::SetExeFolderForTest(program);
    // ChartFolder0 and GraphicsFolder0 lie in the page profile's folder.
    std::string folder = ChartFolderPath(0);
    for (std::size_t at = program.size() + 1; at != std::string::npos; at = folder.find('/', at + 1))
        plat::CreateDirectory(folder.substr(0, at));
    plat::CreateDirectory(folder);
    plat::CreateDirectory(GraphicsFolderPath(0));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string charts = ChartFolderPath(0);
    plat::WriteFileAtomic(plat::JoinPath(charts, "Chart0.ini"), bytes);
    plat::WriteFileAtomic(plat::JoinPath(charts, "WindowName.ini"), bytes);
    plat::WriteFileAtomic(plat::JoinPath(GraphicsFolderPath(0), "ChartConfig.ini"), bytes);

    CurrentLiveProfile = 0;
    SplitStyleTable[0] = size % 2 ? "3" : "1";
    ChartWindow pane;
    ReadChartIni(pane, 0, 0);
    const ChartGraphicsConfig config = ReadChartGraphicsConfig(0);
    const std::string subject = SubjectFilePath(0, config.subject);
    if (!subject.empty()) {
        plat::WriteFileAtomic(subject, bytes);
        ChartSubjectFile file;
        if (ReadChartSubjectFile(0, config.subject, file)) {
            ParseColourText(file.system);
            for (const std::string& colour : file.colours)
                ParseColourText(colour);
        }
        std::remove(subject.c_str());
    }

    // Readings around and outside the ranges the file gave, then one paint of the pane.
    TimeDataList& points = LivePaneData[0][0];
    points.clear();
    for (int i = 0; i < 24; ++i) {
        TimeData p;
        p.m_value = Readings[(size + static_cast<std::size_t>(i)) % std::size(Readings)];
        p.m_secondValue = Readings[static_cast<std::size_t>(i) % std::size(Readings)];
        p.m_deviceId = pane.m_setting.m_deviceId;
        p.m_time = "10:00:" + std::to_string(10 + i);
        p.m_date = "05-03-2024";
        points.push_back(p);
    }
    pane.LayoutLive(0, 0, 0, 400, 260);
    pane.LoadLivePoints(0);
    pane.m_panelFill = plat::RGB(0, 0, 0);
    QImage view = plat::CreateCompatibleBitmap(420, 280);
    plat::Dc dc(&view);
    PaintChartWindow(pane, dc);
    points.clear();
    return 0;
}
