// The live view as the intake benchmarks load it: all ten profiles bound to the same loggers.
// Profiles 1 to 8 are split screens of nine panes and nine LED rows, profile 9 a trend chart of
// one logger's eight channels, profile 10 the data listing of every logger.
#pragma once

#include "client/charts/CDrawChartEx.h"
#include "client/live/CLiveDataDlg.h"
#include "client/live/LedCellConfig.h"
#include "client/live/LiveGlobals.h"
#include "client/records/ChartSlot.h"
#include "client/records/ViewState.h"

#include <QSize>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace livebench {

// The page created and shown as the main window shows it.
inline std::unique_ptr<CLiveDataDlg> MakePage(const QSize& screen = QSize(1366, 768)) {
    auto page = std::make_unique<CLiveDataDlg>();
    page->SetScreenSize(screen);
    page->resize(screen.width(), screen.height() - 84);
    page->Create(nullptr);
    page->show();
    page->grab();
    return page;
}

// `ids` must hold at least nine loggers; pane and row k of every split profile show logger k.
inline void BindProfiles(CLiveDataDlg& page, const std::vector<std::string>& ids) {
    char channel[8];
    for (int p = 0; p < 8; ++p) {
        ProfileDisplayModes[static_cast<std::size_t>(p)] = ModeSplit;
        SplitStyleTable[static_cast<std::size_t>(p)] = "3";
        for (int k = 0; k < 9; ++k) {
            ChartSlot& slot = ChartSlotConfig[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
            slot.m_deviceId = ids[static_cast<std::size_t>(k)];
            std::snprintf(channel, sizeof channel, "A%02d", k % 3 + 1);
            slot.m_channelId = channel;
            slot.m_chartStyle = 101;
            slot.m_highLimit = 1000;
            slot.m_lowLimit = -1000;
            LedCellConfig& led = LedCellTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
            led.m_deviceId = ids[static_cast<std::size_t>(k)];
            led.m_channelId = k % 2 ? "O01" : "D01";
            led.m_channelType = k % 2 ? LedCellConfig::RelayOutput : LedCellConfig::DigitalInput;
            led.m_lightType = k % 2 ? 3 : 1;
            led.m_channelAlarm = "9";
        }
    }
    ProfileDisplayModes[8] = ModeChart;
    ChartProfileBlock& block = page.Chart().Block(8);
    block.m_grouping = 0;
    block.m_title = ids[0];
    for (int j = 0; j < 8; ++j) {
        std::snprintf(channel, sizeof channel, "A%02d", j + 1);
        block.m_lineIds[static_cast<std::size_t>(j)] = channel;
    }
    ProfileDisplayModes[9] = ModeListing;
    page.InitListingColumns();
    ListingSelection.clear();
    for (std::size_t i = 0; i < ids.size(); ++i)
        ListingSelection[static_cast<int>(i)] = ids[i];
}

} // namespace livebench
