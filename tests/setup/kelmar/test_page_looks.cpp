// What a person sees of the device pages in the window: lamps on the page's own colour, lamp
// texts inside their frame, the relay overview's last column without scrolling, drop-down texts
// whole. The pages are left as pictures under build/test-output/kelmar.
#include "DevicePagesFixture.h"

#include "setup/common/CListCtrl.h"
#include "setup/kelmar/KelmarGlobals.h"
#include "setup/kelmar/pages/CDeviceModbusMeter.h"
#include "setup/kelmar/pages/CDeviceOutRelay.h"
#include "support/ReferencePicture.h"
#include "support/WidgetFit.h"

#include <QScrollBar>

namespace {

class PageLooks : public DevicePagesFixture {
protected:
    // The page of the tab, whole (the window of a small screen scrolls over it).
    QImage Shown(int tab, QWidget& page, const std::string& name) {
        ClickTab(tab);
        Tick();
        const QImage image = page.grab().toImage();
        image.save(QString::fromStdString(TestOutputFolder("kelmar") + "/" + name + ".png"));
        return image;
    }
};

TEST_F(PageLooks, TheGeneralPagesLampsAndTheirTexts) {
    OpenDevicePages();
    Window().show();
    CDeviceSetup& g = General();
    const QImage image = Shown(0, g, "general_page");
    ExpectLampsInFrame(g, image, QStringLiteral("WiFi Network Status"),
                       {IDC_DS_LAMP_SERVER, IDC_DS_LAMP_CLIENT, IDC_DS_LAMP_UDP, IDC_DS_LAMP_TCP},
                       {QStringLiteral("Server [Corvane - Active]"),
                        QStringLiteral("Client [Corvane - Passive]"), QStringLiteral("UDP"),
                        QStringLiteral("TCP")});
}

TEST_F(PageLooks, ModbusMeterChoicesShowWhole) {
    OpenDevicePages();
    Window().show();
    CDeviceModbusMeter& page = *Pages().ModbusPage();
    std::vector<QComboBox*> combos;
    for (QComboBox* combo : page.findChildren<QComboBox*>())
        if (combo->isVisibleTo(&page))
            combos.push_back(combo);
    EXPECT_GT(combos.size(), 30u);
    // Each shows its longest choice, as after a person picked it.
    for (QComboBox* combo : combos)
        for (int i = 0; i < combo->count(); ++i)
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) == WidestComboItem(*combo))
                combo->setCurrentIndex(i);
    Shown(5, page, "modbus_page");
    for (QComboBox* combo : combos)
        EXPECT_LE(WidestComboItem(*combo), ComboTextRoom(*combo)) << combo->currentText().toStdString();
}

TEST_F(PageLooks, TheRelayOverviewShowsRelay4WithoutScrolling) {
    // The display scale of a window 1024, 1366 and 1920 pixels wide.
    for (double scale : {1.0, 1366.0 / 1024, 1920.0 / 1024}) {
        SCOPED_TRACE(scale);
        g_DisplayScale = scale;
        CDeviceOutRelay page(nullptr);
        page.resize(900, 450);
        page.show();
        CListCtrl* overview = page.Overview();
        for (int row = 0; row < 22; ++row)
            overview->InsertItem(row, "");
        Tick();
        page.grab().save(QString::fromStdString(TestOutputFolder("kelmar") + "/relay_overview_" +
                                                std::to_string(static_cast<int>(scale * 1024)) + ".png"));
        const int last = overview->columnCount() - 1;
        ASSERT_EQ(overview->horizontalHeaderItem(last)->text(), "Relay_4");
        EXPECT_LE(overview->columnViewportPosition(last) + overview->columnWidth(last),
                  overview->viewport()->width());
        EXPECT_FALSE(overview->horizontalScrollBar()->isVisible());
        CListCtrl* alarms = page.ItemAs<CListCtrl>(IDC_RELAY_ALARMS);
        EXPECT_LE(alarms->columnViewportPosition(2) + alarms->columnWidth(2), alarms->viewport()->width());
        // The relay columns stay alike, the channel column the widest.
        EXPECT_EQ(overview->columnWidth(2), overview->columnWidth(last));
        EXPECT_GT(overview->columnWidth(1), overview->columnWidth(2));
    }
    g_DisplayScale = 1.0;
}

} // namespace
