// The data pages as a person meets them on a 1366 x 768 and a 1920 x 1080 screen: "Data" in the
// main window's top strip, the host's two buttons, and every control of the setup page and the
// record list page reached by the pointer at its centre and lying inside the screen; the
// dialogs they open lie inside the screen with their buttons.
#include "MainWindowTestSupport.h"
#include "support/ScreenChecks.h"

#include "client/dataservice/DataServiceGlobals.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <cstdlib>
#include <set>

namespace {

using namespace mainwindowtest;
using S = CLiveSortDataDlg;
using R = CHistorySortDataDlg;

class DataScreens : public MainWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_GT(QGuiApplication::screens().size(), static_cast<qsizetype>(GetParam()));
        m_screen = QGuiApplication::screens()[GetParam()];
        m_prompts->everyModal = [this](plat::Dialog& d) {
            for (const std::string& f : screens::DialogFaults(d, m_screen))
                m_faults.insert(f);
        };
        g_NetDeviceList = {{"100001", "Boiler house", "KelmarA"}, {"100002", "Cold store", "KelmarA"}};
        g_CentreBusy = false;
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        g_NetDeviceList.clear();
    }

    // Every control a person uses (buttons, edits, lists, choosers) that the pointer at its
    // centre does not reach, or that reaches past the screen.
    void Look(plat::Window& page, const std::string& where) {
        QCoreApplication::processEvents();
        const QRect area = m_screen->geometry();
        int seen = 0;
        const int background = page.palette().color(QPalette::Window).lightness();
        for (QWidget* w : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Texts on the page itself (labels, group titles, box captions) stand out from it.
            const int ink = w->palette().color(QPalette::WindowText).lightness();
            if (w->isVisible() && std::abs(ink - background) < 100)
                m_faults.insert(where + ": " + screens::Describe(w) + " has its text in the page's colour");
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                                 qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QDateTimeEdit*>(w);
            if (!control || !w->isVisible())
                continue;
            ++seen;
            const QPoint centre = w->mapToGlobal(w->rect().center());
            if (!screens::IsOrHolds(w, screens::WidgetAt(*w, centre)))
                m_faults.insert(where + ": " + screens::Describe(w) + " is covered by " +
                                screens::Describe(screens::WidgetAt(*w, centre)));
            if (!area.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
                m_faults.insert(where + ": " + screens::Describe(w) + " lies off the screen");
            if (w->width() < 8 || w->height() < 8)
                m_faults.insert(where + ": " + screens::Describe(w) + " is too small to use");
        }
        if (seen < 10)
            m_faults.insert(where + ": only " + std::to_string(seen) + " controls shown");
        for (const std::string& f : screens::Faults(page))
            m_faults.insert(where + ": " + f);
    }
    bool Press(plat::Window& window, int id) {
        QCoreApplication::processEvents();
        QWidget* control = window.Item(id);
        return control && control->isVisible() && screens::Click(*control);
    }
    // A check box or radio button where a person clicks it: on its box, at its left.
    bool Tick(plat::Window& window, int id) {
        QCoreApplication::processEvents();
        QWidget* control = window.Item(id);
        return control && control->isVisible() &&
               screens::ClickAt(*control, QPoint(7, control->height() / 2));
    }
    std::string Report() const {
        return screens::Join(std::vector<std::string>(m_faults.begin(), m_faults.end()));
    }

    QScreen* m_screen = nullptr;
    std::set<std::string> m_faults;
};

TEST_P(DataScreens, DataAndEveryControlOfItsPagesTakeThePointer) {
    M& dlg = Make(m_screen->geometry());
    dlg.SetDesktopScale(1.0, 1.0);
    Open(LoginOk, m_screen->geometry());
    dlg.show();
    ASSERT_EQ(dlg.screen(), m_screen);

    auto* data = dlg.ItemAs<plat::ImageButton>(M::IDC_DATA_BUTTON);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(screens::Hovers(*data));
    ASSERT_TRUE(Press(dlg, M::IDC_DATA_BUTTON));
    ASSERT_EQ(dlg.PageSheet().GetCurSel(), M::kDataTab);
    for (const std::string& f : screens::Faults(dlg))
        m_faults.insert("main window: " + f);

    CLHDataInfoDlg& host = dlg.DataPages();
    S& setup = host.SetupPage();
    Look(setup, "setup page");
    // The choices of the page, by the pointer.
    EXPECT_TRUE(Tick(setup, S::IDC_MODIFY_NAME));
    EXPECT_TRUE(setup.IsChecked(S::IDC_MODIFY_NAME));
    EXPECT_TRUE(Tick(setup, S::IDC_COFACTOR_MODE));
    EXPECT_TRUE(Tick(setup, S::IDC_ALARM_EMAIL));
    EXPECT_TRUE(setup.IsChecked(S::IDC_ALARM_EMAIL));
    EXPECT_TRUE(Tick(setup, S::IDC_EXPORT_AND_MAIL));
    EXPECT_TRUE(setup.IsChecked(S::IDC_EXPORT_AND_MAIL));
    // The data service's log-in says what it lacks.
    EXPECT_TRUE(Press(setup, S::IDC_SERVICE_LOGIN));
    EXPECT_EQ(setup.GetItemText(S::IDC_SERVICE_RESULT), "Data service host is empty.");
    // The export folder chooser, cancelled.
    EXPECT_TRUE(Press(setup, S::IDC_NEW_PATH));

    ASSERT_TRUE(Press(host, CLHDataInfoDlg::IDC_LIST_BUTTON));
    ASSERT_EQ(host.Sheet().GetCurSel(), 1);
    R& list = host.RecordListPage();
    Look(list, "record list page");
    EXPECT_EQ(list.DeviceList()->rowCount(), 2);
    EXPECT_TRUE(Tick(list, R::IDC_SMS));
    EXPECT_FALSE(list.IsChecked(R::IDC_NET));
    EXPECT_TRUE(Tick(list, R::IDC_NET));
    // Without a logger chosen the query says so; without records the export does.
    EXPECT_TRUE(Press(list, R::IDC_QUERY));
    EXPECT_EQ(m_prompts->Texts().back(), "Error ! Device id is empty !");
    EXPECT_TRUE(Press(list, R::IDC_EXPORT));
    EXPECT_EQ(list.GetItemText(R::IDC_TIP), "Please query the data.");

    ASSERT_TRUE(Press(host, CLHDataInfoDlg::IDC_SETUP_BUTTON));
    EXPECT_EQ(host.Sheet().GetCurSel(), 0);
    EXPECT_TRUE(m_faults.empty()) << screens::Name(m_screen) << "\n" << Report();
}

INSTANTIATE_TEST_SUITE_P(OnScreens, DataScreens, ::testing::Values(0, 1), [](const auto& info) {
    return info.param == 0 ? std::string("Screen1366x768") : std::string("Screen1920x1080");
});

} // namespace
