// The chart-graphics settings of one live profile (template 372): the grouping (one logger's
// channels or one channel across loggers), the subject, eight lines with their colours, the
// axis colour, the data interval and the draw style. OK writes ChartConfig.ini and the
// subject's file; the caller reads them again after IDOK.
#pragma once

#include "platform/gdi/Colour.h"
#include "platform/ui/Window.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class CDropDownCombo;

class CChartProSetDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 372,
        IDC_SAME_ID = 1001,
        IDC_SAME_CHANNEL = 1002,
        IDC_SUBJECT_LABEL = 1283,
        IDC_SUBJECT = 1306,
        IDC_TEXT_COLOUR = 1038,
        IDC_INTERVAL = 1309,
        IDC_STYLE_LINE = 1229,
        IDC_STYLE_BAR = 1230,
        IDC_STYLE_CURVE = 1231,
        IDC_LINES_TITLE = 1285,
        IDC_LINE1 = 1298, // to 1305
    };
    // The colour buttons of lines 1 to 8.
    static constexpr std::array<int, 8> LineColourIds = {1037, 1041, 1043, 1045, 1047, 1049, 1051, 1053};

    explicit CChartProSetDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // The resource number a picture button shows now.
    int ShownImage(int id) const;

    struct Values {
        std::string subject;
        int drawStyle = 0;
        plat::COLORREF systemColour;
        std::array<std::string, 8> lines;
        std::array<plat::COLORREF, 8> lineColours;
        Values();
    };

    int m_profile = 0; // set by the caller
    int m_grouping = 0;
    Values m_values;
    std::array<Values, 2> m_stored; // per grouping, filled by the grouping buttons

private:
    void LoadSettings();
    void ShowValues();
    void ShowGrouping();
    void ShowStyle();
    void OnGrouping(int grouping);
    void OnStyle(int style);
    void OnColour(int id, plat::COLORREF& colour);
    void FillSubjectList();
    void OnSubjectChosen();
    void FillLineList(int line);
    std::vector<std::string> LineEntries(const std::string& subject) const;
    // Same channel in server run mode: whether the logger's type has the subject's channel.
    bool LoggerHasSubjectChannel(const std::string& deviceId) const;
    void OnLineChosen(int line);
    bool TakeTypedLines();
    void TakeSubjectFile(const std::string& subject, bool withInterval);
    std::vector<std::string> LoggerEntries() const;
    void SetImage(int id, int resource);
    void Message(const std::string& text);
    std::string CutSubject(const std::string& subject) const;
    QRect Dlu(int x, int y, int w, int h) const;

    CDropDownCombo* m_subjectBox = nullptr;
    std::array<CDropDownCombo*, 8> m_lineBoxes{};
    std::map<int, int> m_shown;
};
