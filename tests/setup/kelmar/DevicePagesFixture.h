// A logger connected and the wizard walked through to its module page or its device pages.
#pragma once

#include "KelmarFixture.h"

#include "setup/common/CMyTableCtrlS.h"
#include "setup/kelmar/pages/CDeviceSetup.h"

#include <QComboBox>
#include <QTabBar>

class DevicePagesFixture : public KelmarFixture {
protected:
    CEthernetSetting& Wifi() { return *Window().WifiPage(); }
    CKelvaroSetup& Pages() { return *Window().DevicePages(); }
    CDeviceSetup& General() { return *Pages().GeneralPage(); }

    void ClickNext() { QTest::mouseClick(Window().ItemAs<QPushButton>(IDC_NEXT), Qt::LeftButton); }

    // Connects, then "Next": the module page, read to its end.
    void OpenModulePage() {
        Connect();
        ClickNext();
        ASSERT_TRUE(ProcessUntil([&] {
            return g_WifiReadQueue.empty() && !Window().ReadingReply() &&
                   !Wifi().GetItemText(IDC_WF_TCP_TIMEOUT).empty();
        })) << Window().ResultLine();
    }

    // ... and "Next" again: the device pages with the general page read.
    void OpenDevicePages() {
        OpenModulePage();
        ClickNext();
        ASSERT_TRUE(ProcessUntil([&] {
            return Window().WizardStep() == 2 && !General().GetItemText(IDC_DS_SERVER_PORT).empty() &&
                   !Window().ReadingReply();
        })) << Window().ResultLine();
        m_seen = m_logger.Received().size();
    }

    // Clicks a control of a page as a person does and waits for the logger's answer.
    void Click(plat::Window& page, int id) {
        const int before = Window().RepliesDispatched();
        const std::size_t sent = m_logger.Received().size();
        page.Fire(id);
        if (m_logger.WaitForReceived(sent + 1, std::chrono::milliseconds(1500)))
            ProcessUntil([&] { return Window().RepliesDispatched() > before && !Window().ReadingReply(); });
        Tick();
    }

    void Choose(plat::Window& page, int comboId, const std::string& item) {
        auto* combo = page.ItemAs<QComboBox>(comboId);
        combo->setCurrentIndex(combo->findText(QString::fromStdString(item)));
        page.Fire(comboId, plat::Notify::SelChange);
    }

    // The commands the logger took since the last call.
    std::vector<std::string> NewlyReceived() {
        const std::vector<std::string> all = m_logger.Received();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(m_seen, all.size())),
                                       all.end());
        m_seen = all.size();
        return fresh;
    }

    void ClickTab(int index) {
        QTabBar* bar = Pages().Tabs()->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    }

    std::size_t m_seen = 0;
};
