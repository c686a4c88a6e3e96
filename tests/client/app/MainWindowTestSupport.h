// The main window in a temporary program folder, opened as the program opens it, with scripted
// prompts, the shared settings and flags as at start, and the live and history views recording
// what they are sent.
#pragma once

#include "client/app/CDatalogClientDlg.h"
#include "client/book/AddressBook.h"
#include "client/records/ClientGlobals.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "platform/gdi/Resources.h"
#include "platform/net/TcpListener.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shared/protocol/tagdatastruct.h"
#include "support/ClientFixture.h"
#include "support/Wait.h"
#include "tools/loggersim/NetLogger.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace mainwindowtest {

using M = CDatalogClientDlg;
using Message = std::pair<plat::WPARAM, plat::LPARAM>;

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline uint16_t FreeTcpPort() {
    plat::TcpListener probe;
    EXPECT_EQ(probe.Listen("127.0.0.1", 0), plat::NetStatus::Ok);
    return probe.LocalPort();
}

// A local time for the injected clock.
inline std::tm ClockAt(int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The start-up dialog's answers.
inline void LoginOk(plat::Dialog& d) {
    d.Fire(plat::IDOK);
}
inline void LoginCancel(plat::Dialog& d) {
    d.Fire(plat::IDCANCEL);
}
inline std::function<void(plat::Dialog&)> LoginChoose(int linkMode, bool toggleAutoRun = false) {
    return [linkMode, toggleAutoRun](plat::Dialog& d) {
        d.Fire(linkMode == 1 ? CLoginDlg::IDC_ACTIVE_MODE : CLoginDlg::IDC_PASSIVE_MODE);
        if (toggleAutoRun)
            QTest::mouseClick(d.Item(CLoginDlg::IDC_AUTO_RUN), Qt::LeftButton);
        d.Fire(plat::IDOK);
    };
}

class MainWindowTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        g_CurrentPage = 0;
        m_prompts = std::make_unique<plat::ScriptedPrompts>();
    }
    void TearDown() override {
        m_dlg.reset();
        m_prompts.reset();
        g_CurrentPage = 0;
        ClientFixture::TearDown();
    }

    // The settings the window reads at start, stored as the program stores them.
    void Store(const SystemSettings& settings) {
        g_Settings = settings;
        WriteSystemSettings(m_folder);
    }
    std::string SettingsFile() const { return ReadFile(m_folder + "/SystemPara.ini"); }

    // Builds the window; the views record what they are sent from here on.
    M& Make(const QRect& screen = QRect(0, 0, 942, 609)) {
        m_dlg = std::make_unique<M>();
        m_dlg->SetScreenRect(screen);
        m_dlg->LiveView().OnMessage(WM_LIVE_COMMAND, [this](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
            liveCommands.emplace_back(w, l);
            return 0;
        });
        m_dlg->LiveView().OnMessage(WM_LIVE_RECORD, [this](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
            records.push_back(*reinterpret_cast<const tagdatastruct*>(l));
            return 0;
        });
        m_dlg->HistoryView().OnMessage(WM_HISTORY_COMMAND,
                                       [this](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
                                           historyCommands.emplace_back(w, l);
                                           return 0;
                                       });
        return *m_dlg;
    }
    // Opens the window as a page host without a modal run of its own; `login` answers the
    // start-up dialog (not shown with Auto Run).
    M& Open(std::function<void(plat::Dialog&)> login = LoginOk, const QRect& screen = QRect(0, 0, 942, 609)) {
        if (!m_dlg)
            Make(screen);
        if (g_Settings.AutoLogin != 1)
            m_prompts->modalScripts.push_back(std::move(login));
        m_dlg->Create(nullptr);
        return *m_dlg;
    }

    // The real live view takes its records and commands, not the recording one above.
    static void LiveViewTakesItsMessages(M& dlg) {
        CLiveDataDlg& live = dlg.LiveView();
        live.OnMessage(WM_LIVE_RECORD, [&live](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
            live.OnLiveRecord(*reinterpret_cast<const tagdatastruct*>(l));
            return 0;
        });
        live.OnMessage(WM_LIVE_COMMAND, [&live](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
            return live.OnLiveCommand(w, l);
        });
    }

    // The configuration page's passive Connect on loopback, as a person types it.
    void ConnectPassive(uint16_t port) {
        auto& page = m_dlg->ConfigPage();
        page.SetItemText(CCDirectModeConfigDlg::IDC_LOCAL_IP, "127.0.0.1");
        page.SetItemText(CCDirectModeConfigDlg::IDC_LISTEN_PORT, std::to_string(port));
        page.SetItemText(CCDirectModeConfigDlg::IDC_LISTEN_PROTOCOL, "TCP");
        page.Fire(CCDirectModeConfigDlg::IDC_SERVER_CONNECT);
    }
    static void AddToBook(const std::string& id, const std::string& enquiryPassword, uint16_t port) {
        ASSERT_TRUE(AddDeviceBookEntry(id, "Logger " + id, "WIFI", "000000", enquiryPassword, "127.0.0.1",
                                       port ? std::to_string(port) : ""));
        ASSERT_TRUE(AddChannelBookEntry(id));
    }
    static loggersim::NetLogger MakeLogger(const std::string& id) {
        loggersim::NetLogger logger;
        logger.deviceId = id;
        logger.reading.analog = {"21.5", "3.20"};
        logger.reading.digital = "10";
        logger.reading.relays = "0000";
        logger.uploadIntervalMs = 0;
        return logger;
    }
    std::vector<std::string> Texts() const { return m_prompts->Texts(); }
    std::vector<std::string> RecordIds() const {
        std::vector<std::string> ids;
        for (const auto& r : records)
            ids.push_back(r.m_deviceId);
        return ids;
    }
    // True when the button shows picture `image`.
    bool Shows(int id, int image) const {
        auto* button = m_dlg->ItemAs<plat::ImageButton>(id);
        return button && !button->NormalImage().isNull() &&
               button->NormalImage() == plat::LoadBitmapResource(image);
    }

    std::unique_ptr<plat::ScriptedPrompts> m_prompts;
    std::unique_ptr<M> m_dlg;
    std::vector<Message> liveCommands;
    std::vector<Message> historyCommands;
    std::vector<tagdatastruct> records;
};

} // namespace mainwindowtest
