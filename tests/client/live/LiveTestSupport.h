// The live view in a temporary program folder: the page created as the main window creates it
// (a page of a window filling a 1024 x 768 screen), scripted prompts, the alarm sound on ALSA's
// null device, and the view's shared tables as at start. Records are built here and sent as the
// link sends them.
#pragma once

#include "client/charts/ChartWindow.h"
#include "client/live/CLiveDataDlg.h"
#include "client/live/LedCellConfig.h"
#include "client/live/LiveGlobals.h"
#include "client/records/ChartSlot.h"
#include "client/records/ClientGlobals.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"
#include "client/settings/ProfileFolders.h"
#include "platform/system/System.h"
#include "platform/system/WavePlayer.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ClientFixture.h"
#include "support/Wait.h"

#include <QApplication>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace livetest {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void ResetLiveState() {
    for (auto& profile : ChartSlotConfig)
        profile.fill(ChartSlot());
    for (auto& profile : LedCellTable)
        profile.fill(LedCellConfig());
    for (auto& profile : LivePaneData)
        for (auto& list : profile)
            list.clear();
    for (auto& profile : HistoryPaneData)
        for (auto& list : profile)
            list.clear();
    for (auto& list : LiveDataHistory)
        list.clear();
    SplitStyleTable.fill(std::string());
    LiveZoomFlags.fill(0);
    CurrentLiveProfile = 0;
    AlarmMailQueue.With([](auto& q) { q.clear(); });
    AlarmSoundCount = 0;
    AudioAlarmMuted = 0;
    InfoPopupOpen = 0;
    ListingSelection.clear();
}

// A record as the parser fills it: readings A01.., K01.., O01.. from the strings given; every
// other reading "99999" (analog, pulse) or empty.
inline tagdatastruct Record(const std::string& id, const std::string& date, const std::string& time,
                            std::initializer_list<std::string> analog = {}, const std::string& digital = "",
                            const std::string& relays = "") {
    tagdatastruct r;
    r.m_header = "STA";
    r.m_clientCode = "Ethernet";
    r.m_deviceId = id;
    r.m_uploadDate = date;
    r.m_uploadTime = time;
    r.m_A.fill("99999");
    r.m_P.fill("99999");
    std::size_t n = 1;
    for (const std::string& a : analog)
        r.m_A[n++] = a;
    for (std::size_t i = 0; i < digital.size() && i + 1 < r.m_K.size(); ++i)
        r.m_K[i + 1] = digital.substr(i, 1);
    for (std::size_t i = 0; i < relays.size() && i + 1 < r.m_O.size(); ++i)
        r.m_O[i + 1] = relays.substr(i, 1);
    return r;
}

// The display modes of the ten live profiles (the table's further entries stay).
inline void SetLiveModes(int mode) {
    for (int p = 0; p < LiveProfileCount; ++p)
        ProfileDisplayModes[static_cast<std::size_t>(p)] = mode;
}

inline std::vector<std::string> MailTexts() {
    return AlarmMailQueue.With([](auto& q) { return std::vector<std::string>(q.begin(), q.end()); });
}

class LiveFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        plat::SetSoundDeviceForTest("null");
        ResetLiveState();
        m_prompts = std::make_unique<plat::ScriptedPrompts>();
        CreateProfileFolders();
        m_profile = ProfilePath(1, 0);
    }
    void TearDown() override {
        m_page.reset();
        m_prompts.reset();
        ResetLiveState();
        plat::SetSoundDeviceForTest(std::string());
        ClientFixture::TearDown();
    }

    // The page as the main window makes it: created, shown and painted once (its first paint
    // lays out the top bar).
    CLiveDataDlg& Page(const QSize& screen = QSize(1024, 768)) {
        if (!m_page) {
            m_page = std::make_unique<CLiveDataDlg>();
            m_page->SetScreenSize(screen);
            m_page->resize(screen.width(), screen.height() - 84);
            m_page->Create(nullptr);
            m_page->show();
            m_page->grab(); // its first paint
        }
        return *m_page;
    }
    // Paints the page as the screen would (its panes are laid out while it paints).
    QImage Paint() { return Page().grab().toImage(); }
    void Send(const tagdatastruct& record) {
        Page().SendMessage(WM_LIVE_RECORD, 0, reinterpret_cast<plat::LPARAM>(&record));
    }
    void Command(plat::LPARAM code, plat::WPARAM wParam = 0) {
        Page().SendMessage(WM_LIVE_COMMAND, wParam, code);
    }
    std::string ProfileFile(const std::string& name) const { return plat::JoinPath(m_profile, name); }
    void WriteProfileFile(const std::string& name, const std::string& text) const {
        const std::string path = ProfileFile(name);
        const std::size_t slash = path.rfind('/');
        plat::CreateDirectory(path.substr(0, slash));
        ASSERT_TRUE(plat::WriteFileAtomic(path, text));
    }
    std::vector<std::string> Texts() const { return m_prompts->Texts(); }

    std::unique_ptr<plat::ScriptedPrompts> m_prompts;
    std::unique_ptr<CLiveDataDlg> m_page;
    std::string m_profile;
};

} // namespace livetest
