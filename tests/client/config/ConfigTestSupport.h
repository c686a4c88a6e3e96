// The configuration page in a temporary program folder, with scripted message boxes and the
// shared settings and queues reset, as each configuration test starts from.
#pragma once

#include "client/book/AddressBook.h"
#include "client/config/CCDirectModeConfigDlg.h"
#include "client/records/ClientGlobals.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace configtest {

// Sets up the configuration page on a throwaway program folder and gives tests short calls to
// type, click and read it. SetUp points the program folder and the seal key at the temporary
// folder and resets the global settings, mail queue and link flags. The first use of a page helper
// builds the page, so a test sets its settings before that. Clicks then reach the page's own
// handlers, and results are read from its fields, the scripted message boxes and the files on
// disk.
inline std::string ReadFile(const std::string& path) {
    // Binary, so line ends are kept and tests can compare whole files byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string, the same as an empty one.
    s << in.rdbuf();
    return s.str();
}

// Stands in for the main window: records what the page asks of it.
class FakeMainWindow : public plat::Window {
public:
    FakeMainWindow() {
        OnMessage(WM_LINK_START, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
            // Counted before the hook runs, so a hook already sees the new number.
            ++starts;
            if (onStart)
                onStart();
            return 0;
        });
        OnMessage(WM_LINK_STOP, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
            ++stops;
            if (onStop)
                onStop();
            return 0;
        });
    }
    int starts = 0;
    int stops = 0;
    std::function<void()> onStart;
    std::function<void()> onStop;
};

class ConfigPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops before the next line if there is no folder: an empty path is what TearDown passes
        // to end the redirection.
        ASSERT_FALSE(m_folder.Path().empty());
        plat::SetExeFolderForTest(m_folder.Path());
        plat::SetSealKeyFileForTest(m_folder.File("key/seal.key"));
        g_Settings = SystemSettings();
        g_MailSettings.With([](MailSettings& s) { s = MailSettings(); });
        AlarmMailQueue.With([](std::deque<std::string>& q) { q.clear(); });
        g_LinkStopped = true;
        g_PassiveLinkRunning = false;
        g_ActiveLinkRunning = false;
    }
    void TearDown() override {
        // The page goes first, while the folder and key paths it was built with are still in
        // force.
        m_page.reset();
        AlarmMailQueue.With([](std::deque<std::string>& q) { q.clear(); });
        plat::SetExeFolderForTest("");
        plat::SetSealKeyFileForTest("");
    }

    // Builds and initialises the page as the tab sheet does; settings set before this count.
    CCDirectModeConfigDlg& Page() {
        if (!m_page) {
            m_page = std::make_unique<CCDirectModeConfigDlg>();
            // Set before Create, so the page knows its main window while it initialises.
            m_page->SetMainWindow(&m_main);
            m_page->Create(nullptr);
        }
        return *m_page;
    }
    void Type(int id, const std::string& text) { Page().SetItemText(id, text); }
    void Click(int id) { Page().Fire(id); }
    std::string Text(int id) { return Page().GetItemText(id); }
    std::string BookFile() const { return ReadFile(m_folder.File("addressbook.xml")); }
    std::string ChannelFile() const { return ReadFile(m_folder.File("devicDataInfo.xml")); }
    std::vector<std::string> Boxes() const { return m_prompts.Texts(); }

    TempFolder m_folder;
    plat::ScriptedPrompts m_prompts;
    FakeMainWindow m_main;
    // Declared last and so destroyed first, before the main window it holds a pointer to.
    std::unique_ptr<CCDirectModeConfigDlg> m_page;
};

} // namespace configtest
