// The device pages of FenwitTool against the simulated logger on COM3: the step shown and left
// as the wizard shows and leaves it, tab selections as the keyboard makes them.
#pragma once

#include "FenwitFixture.h"

#include "setup/common/CMyTableCtrlS.h"
#include "setup/fenwit/pages/CDeviceSetup.h"

#include <QTabBar>

class PagesFixture : public FenwitFixture {
protected:
    void SetUp() override {
        FenwitFixture::SetUp();
        StartWithPort();
        g_CurrentProfile = 0;
    }
    // The wizard's step 4 shown, as the module restart's answer shows it.
    void Enter() {
        Window().StepPage(0)->hide();
        Pages().show();
        Pages().OnShowWindow(true);
    }
    void Leave() {
        Pages().hide();
        Pages().OnShowWindow(false);
    }
    void TickQuery() {
        ProcessUntil([] { return !g_Batch.Running(); });
        Pages().OnTimer(IDT_FIRST_QUERY);
        ASSERT_TRUE(WaitBatchEnd());
    }
    // A selection of the tab strip by keyboard: the highlight moves and the change is reported.
    void Select(int tab) {
        Pages().Tabs()->TabBar()->setCurrentIndex(tab);
        WaitBatchEnd();
    }
    int Count(const std::string& command) {
        const std::vector<std::string> received = m_logger.Received();
        return static_cast<int>(std::count(received.begin(), received.end(), command));
    }
    CDeviceSetup& GeneralPage() { return *Pages().SetupPage(); }
};
