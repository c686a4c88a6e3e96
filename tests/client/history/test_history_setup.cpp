// "History Setup": the checks of the picked range in both run modes, the layouts of its three
// modes, the style buttons and their pictures, and the pickers set from the last range.
#include "HistoryTestSupport.h"

#include "platform/gdi/Resources.h"
#include "platform/ui/ImageButton.h"
#include "support/ReferencePicture.h"

#include <algorithm>

namespace {

using namespace historytest;
using S = CHistorySetupDlg;

// A fixed "now": 2024-03-05 10:00:00 local time.
std::time_t Now() {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 10;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class HistorySetup : public HistoryFixture {
protected:
    // Runs the dialog with the range picked; the message boxes it showed, and its result.
    int Run(S& dialog, std::time_t start, std::time_t end) {
        dialog.SetClock(Now);
        m_prompts->modalScripts.push_back([start, end](plat::Dialog& d) {
            PickRange(start, end)(d);
            // A refused range keeps the dialog open: the script then ends it with Cancel.
        });
        return dialog.DoModal();
    }
    bool Shows(S& dialog, int id, int picture) {
        auto* button = dialog.ItemAs<plat::ImageButton>(id);
        return button->NormalImage() == plat::LoadBitmapResource(picture);
    }
};

struct RangeCase {
    const char* name;
    int runMode;
    long start; // seconds from now
    long end;
    const char* refusal; // empty: accepted
};

class HistoryRanges : public HistorySetup, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(HistoryRanges, TheRangeIsCheckedByTheRunMode) {
    const RangeCase& c = GetParam();
    g_Settings.RunMode = c.runMode;
    S dialog;
    const int result = Run(dialog, Now() + c.start, Now() + c.end);
    if (*c.refusal) {
        EXPECT_EQ(result, plat::IDCANCEL);
        EXPECT_EQ(m_prompts->Texts(), std::vector<std::string>{c.refusal});
    } else {
        EXPECT_EQ(result, plat::IDOK);
        EXPECT_TRUE(m_prompts->Texts().empty());
        EXPECT_EQ(dialog.m_startText, Digits14(Now() + c.start));
        EXPECT_EQ(dialog.m_endText, Digits14(Now() + c.end));
    }
}

constexpr long kDay = 86400;
constexpr const char* kStartLater = "Start time must be less than current time!";
constexpr const char* kEndLater = "End time must be less than current time!";
constexpr const char* kReversed = "Start time must be less than end time!";
constexpr const char* kTooLong = "Query time range can not be more than 3 days!";

INSTANTIATE_TEST_SUITE_P(
    Ranges, HistoryRanges,
    ::testing::Values(RangeCase{"SameMinute", 1, -3600, -3600, ""}, RangeCase{"OneDay", 1, -kDay, 0, ""},
                      RangeCase{"JustUnderThreeDays", 1, -3 * kDay + 1, 0, ""},
                      RangeCase{"ThreeDays", 1, -3 * kDay, 0, kTooLong},
                      RangeCase{"EndAMinuteAhead", 1, -3600, 60, kEndLater},
                      // Within the current minute the end is not later than now.
                      RangeCase{"EndSecondsAhead", 1, -3600, 30, ""},
                      RangeCase{"StartAhead", 1, 120, 180, kStartLater},
                      RangeCase{"Reversed", 1, -600, -1200, kReversed},
                      RangeCase{"ServerWeekAhead", 0, kDay, 8 * kDay, ""},
                      RangeCase{"ServerEqual", 0, -60, -60, "Error! Start Time >= End Time."},
                      RangeCase{"ServerReversed", 0, -60, -120, "Error! Start Time >= End Time."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistorySetup, LayoutsHideWhatTheQueryDoesNotAsk) {
    S four, six, seven;
    four.m_layoutMode = 4;
    four.m_showDataAnalysis = 0;
    six.m_layoutMode = 6;
    six.m_showDataAnalysis = 0;
    six.m_queryKind = 2;
    seven.m_layoutMode = 7;
    const int created = seven.height();
    for (S* d : {&four, &six, &seven}) {
        m_prompts->modalScripts.push_back([](plat::Dialog& d) {
            for (int id : {S::IDC_PROTOCOL_GROUP, S::IDC_NET, S::IDC_SMS})
                EXPECT_FALSE(d.IsItemVisible(id));
            d.Fire(plat::IDCANCEL);
        });
        d->DoModal();
    }
    EXPECT_LT(four.height(), created);
    EXPECT_LT(six.height(), four.height());
    EXPECT_EQ(seven.height(), created);
    EXPECT_FALSE(four.IsItemVisible(S::IDC_DATA_ANALYSIS));
    EXPECT_TRUE(four.IsItemVisible(S::IDC_STYLE_GROUP));
    EXPECT_FALSE(six.IsItemVisible(S::IDC_STYLE_GROUP));
    EXPECT_FALSE(six.IsItemVisible(S::IDC_STYLE_1));
    EXPECT_TRUE(seven.IsItemVisible(S::IDC_DATA_ANALYSIS));
    // Mode 4 places the times below the style group, mode 6 at the top where that group
    // stands; both keep every field and button where the full layout has it from the frame.
    EXPECT_EQ(four.ItemRect(S::IDC_TIME_GROUP).top(), four.ItemRect(S::IDC_STYLE_GROUP).bottom() + 1 + 10);
    EXPECT_EQ(six.ItemRect(S::IDC_TIME_GROUP).top(), seven.ItemRect(S::IDC_STYLE_GROUP).top());
    const auto fromFrame = [](S& d, int id) {
        return d.ItemRect(id).topLeft() - d.ItemRect(S::IDC_TIME_GROUP).topLeft();
    };
    for (S* d : {&four, &six}) {
        for (int id :
             {int(S::IDC_START_LABEL), int(S::IDC_START_DATE), int(S::IDC_START_TIME), int(S::IDC_END_LABEL),
              int(S::IDC_END_DATE), int(S::IDC_END_TIME), int(plat::IDOK), int(plat::IDCANCEL)})
            EXPECT_EQ(fromFrame(*d, id), fromFrame(seven, id)) << id;
        EXPECT_LT(d->ItemRect(plat::IDOK).bottom(), d->height());
    }
}

// The main window's height over 609: the screens of 609, 768 and 1080 lines.
class HistorySetupScales : public HistorySetup, public ::testing::WithParamInterface<double> {
protected:
    void TearDown() override {
        plat::g_LayoutScaleY = 1.0;
        HistorySetup::TearDown();
    }
};

TEST_P(HistorySetupScales, TheShortenedLayoutsHoldTheirButtonsWhole) {
    plat::g_LayoutScaleY = GetParam();
    for (int mode : {4, 6}) {
        SCOPED_TRACE(mode);
        S dialog;
        dialog.m_layoutMode = mode;
        dialog.m_showDataAnalysis = 0;
        const int created = dialog.height();
        m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(plat::IDCANCEL); });
        dialog.DoModal();
        dialog.grab().save(QString::fromStdString(TestOutputFolder("history") + "/history_setup_" +
                                                  std::to_string(mode) + "_" +
                                                  std::to_string(dialog.height()) + ".png"));
        for (int id : {int(plat::IDOK), int(plat::IDCANCEL), int(S::IDC_TIME_GROUP), int(S::IDC_END_TIME)})
            EXPECT_TRUE(dialog.rect().contains(dialog.ItemRect(id))) << id;
        EXPECT_LE(dialog.height(), std::max(created, dialog.ItemRect(plat::IDOK).bottom() + 20));
        // The time fields lie inside their frame, below its caption.
        const QRect frame = dialog.ItemRect(S::IDC_TIME_GROUP);
        for (int id : {S::IDC_START_LABEL, S::IDC_START_DATE, S::IDC_START_TIME, S::IDC_END_LABEL,
                       S::IDC_END_DATE, S::IDC_END_TIME}) {
            EXPECT_TRUE(frame.contains(dialog.ItemRect(id))) << id;
            EXPECT_GT(dialog.ItemRect(id).top(), frame.top() + dialog.fontMetrics().height() / 2) << id;
        }
        // No empty band: above the first thing shown, or between the frame and the buttons,
        // there is at most the room the template leaves between its style group and the times.
        const int room = dialog.ItemRect(S::IDC_STYLE_GROUP).height();
        const int above =
            mode == 6 ? frame.top() : frame.top() - dialog.ItemRect(S::IDC_STYLE_GROUP).bottom();
        EXPECT_LT(above, room);
        EXPECT_LT(dialog.ItemRect(plat::IDOK).top() - frame.bottom(), room);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, HistorySetupScales, ::testing::Values(1.0, 768.0 / 609, 1080.0 / 609));

TEST_F(HistorySetup, StyleButtonsChooseByTheQueryKind) {
    S panes;
    m_prompts->modalScripts.push_back([&panes, this](plat::Dialog& d) {
        EXPECT_EQ(panes.m_style, 101); // a first pane query draws dots and lines
        EXPECT_TRUE(Shows(panes, S::IDC_STYLE_1, 225) && Shows(panes, S::IDC_STYLE_2, 210) &&
                    Shows(panes, S::IDC_STYLE_3, 208));
        d.Fire(S::IDC_STYLE_3);
        EXPECT_EQ(panes.m_style, 102);
        EXPECT_TRUE(Shows(panes, S::IDC_STYLE_1, 209) && Shows(panes, S::IDC_STYLE_3, 224));
        d.Fire(S::IDC_STYLE_2);
        EXPECT_EQ(panes.m_style, 103);
        EXPECT_TRUE(Shows(panes, S::IDC_STYLE_2, 226));
        d.Fire(plat::IDCANCEL);
    });
    panes.DoModal();

    S chart;
    chart.m_queryKind = 2;
    chart.m_chartGrouping = 1;
    chart.m_style = 2;
    m_prompts->modalScripts.push_back([&chart, this](plat::Dialog& d) {
        EXPECT_TRUE(Shows(chart, S::IDC_STYLE_1, 510) && Shows(chart, S::IDC_STYLE_2, 507) &&
                    Shows(chart, S::IDC_STYLE_3, 508));
        d.Fire(S::IDC_STYLE_3); // no bars for one channel across loggers
        EXPECT_EQ(chart.m_style, 2);
        d.Fire(S::IDC_STYLE_1);
        EXPECT_EQ(chart.m_style, 0);
        EXPECT_TRUE(Shows(chart, S::IDC_STYLE_1, 511));
        chart.m_chartGrouping = 0;
        d.Fire(S::IDC_STYLE_3);
        EXPECT_EQ(chart.m_style, 1);
        EXPECT_TRUE(Shows(chart, S::IDC_STYLE_3, 509));
        d.Fire(plat::IDCANCEL);
    });
    chart.DoModal();
}

TEST_F(HistorySetup, PickersStartAtTheLastRangeAndDataAnalysisIsRemembered) {
    S dialog;
    dialog.m_startText = "20240304081500";
    dialog.m_endText = "20240305093059";
    dialog.m_dataAnalysis = 1;
    m_prompts->modalScripts.push_back([&dialog](plat::Dialog& d) {
        EXPECT_EQ(dialog.StartPicked(), QDateTime(QDate(2024, 3, 4), QTime(8, 15, 0)));
        // Seconds are not taken from the text.
        EXPECT_EQ(dialog.EndPicked(), QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0)));
        EXPECT_TRUE(d.IsChecked(S::IDC_DATA_ANALYSIS));
        QTest::mouseClick(d.Item(S::IDC_DATA_ANALYSIS), Qt::LeftButton);
        d.Fire(plat::IDOK);
    });
    dialog.SetClock(Now);
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.m_dataAnalysis, 0);
    EXPECT_EQ(dialog.m_startText, "20240304081500");
    EXPECT_EQ(dialog.m_endText, "20240305093000");
}

} // namespace
