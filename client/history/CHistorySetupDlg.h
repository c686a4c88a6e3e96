// "History Setup" (template 135): the time range of a history query, with the style of the
// panes and the "Data Analysis" choice for a pane query. The caller sets the fields, runs the
// dialog and reads them after IDOK; the start and end texts are YYYYMMDDhhmmss.
//
// Layout modes: 4 a pane query of a page of four or nine panes (no protocol group, no "Data
// Analysis"), 6 a chart or listing query (no style or protocol group), 7 a pane query of a
// one-pane page (no protocol group).
#pragma once

#include "platform/ui/Window.h"

#include <QDateTime>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class CHistorySetupDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 135,
        IDC_STYLE_3 = 1001, // right-hand style button
        IDC_STYLE_1 = 1023,
        IDC_STYLE_2 = 1024,
        IDC_START_TIME = 1039,
        IDC_START_DATE = 1040,
        IDC_END_TIME = 1041,
        IDC_END_DATE = 1042,
        IDC_START_LABEL = 1043,
        IDC_END_LABEL = 1044,
        IDC_NET = 1045,
        IDC_SMS = 1046,
        IDC_PROTOCOL_GROUP = 1243,
        IDC_TIME_GROUP = 1244,
        IDC_DATA_ANALYSIS = 1260,
        IDC_STYLE_GROUP = 1280,
    };
    static constexpr long kLongestRange = 259200; // seconds: a range of three days is refused

    explicit CHistorySetupDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    void LayoutByMode();
    void OnStyleButton(int id);
    void ShowStyle();

    // The local time the direct run mode checks against; the system's by default (tests).
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

    // ---- set by the caller, read after IDOK
    int m_layoutMode = 7;
    std::string m_startText;
    std::string m_endText;
    int m_style = 0;
    int m_queryKind = 0; // 0 pane query, 2 chart query
    int m_chartGrouping = 1;
    std::uint8_t m_dataAnalysis = 0;
    std::uint8_t m_showDataAnalysis = 1;
    int m_protocol = 0;

    // The start or end picked in the pickers, date and time as set.
    QDateTime StartPicked() const;
    QDateTime EndPicked() const;

private:
    QRect Dlu(int x, int y, int w, int h) const;
    void SetPickers(const std::string& text, int dateId, int timeId);
    QDateTime Picked(int dateId, int timeId) const;
    void SetStylePictures(int first, int second, int third);

    std::function<std::time_t()> m_clock;
};
