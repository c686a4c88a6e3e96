/*
 * Edits the settings of an element tied to one logger and two of its channels. The constructor
 * builds the controls and wires them to the handlers, and OnInitDialog then shows the public
 * members in them, so a caller has to fill the members before the dialog runs. Choices, steps and
 * trackbar moves change the members at once, while OnOK reads the limit edits and stores them only
 * after its checks. OnOK and the delete button both end the dialog with IDOK, so m_deleteRequested
 * is what tells the two apart.
 */
#include "client/hmi/CSelchDisplayDlg.h"

#include "client/hmi/ElementText.h"
#include "client/settings/Settings.h"

#include <QGroupBox>

#include <algorithm>

namespace {

// A row's current value: its text read as a number and cut to an integer.
int Current(const std::string& text) {
    // A text of "12.7" gives 12, since a trackbar thumb can only stand on a whole number.
    return TruncToInt(ElementNumber(text));
}

} // namespace

CSelchDisplayDlg::CSelchDisplayDlg(QWidget* parent) : CElementPropertyDlg(parent) {
    resize(Dlu(0, 0, 470, 298).size());
    // The blocks start 96 units apart. Each takes 14 for its heading and 80 for its list, so the
    // first runs from 4 to 98 and the next begins at 100.
    const struct {
        int heading, list, y;
    } lists[] = {{IDC_DEVICE_HEADING, IDC_DEVICE_LIST, 4},
                 {IDC_SPEED_HEADING, IDC_SPEED_LIST, 100},
                 {IDC_DIRECTION_HEADING, IDC_DIRECTION_LIST, 196}};
    for (const auto& l : lists) {
        AddHeading(l.heading, "Device ID && Name", Dlu(7, l.y, 129, 14));
        AddChoiceList(l.list, Dlu(7, l.y + 14, 129, 80));
    }

    auto* group = new QGroupBox(QStringLiteral("Set Channel Information"), this);
    group->setGeometry(Dlu(146, 4, 317, 266));
    // The rows take the addresses of the colour members, not their values, so colours set after
    // construction still reach the screen through ShowColours.
    AddColourRows({{IDC_TEXT_COLOUR, "Text Color:", &m_textColor},
                   {IDC_NORMAL_COLOUR, "Normal Color:", &m_normalColor},
                   {IDC_HIGH_COLOUR, "High Alarm Color:", &m_highAlarmColor},
                   {IDC_LOW_COLOUR, "Low Alarm Color:", &m_lowAlarmColor}},
                  17, 19);
    AddLabel(-1, "Alarm Buzzer Timer (seconds):", Dlu(156, 97, 116, 10));
    AddBuzzerCombo(IDC_BUZZER, Dlu(276, 95, 122, 12));
    AddLabel(-1, "Wind Speed", Dlu(156, 114, 100, 10));
    AddLabel(-1, "Wind Direction", Dlu(156, 196, 100, 10));
    // The first three rows belong to the speed scale and the last two to the direction range. All
    // rows share the two callbacks, which tell them apart by control id alone, so a new row also
    // needs its cases in OnStep and OnTrackbar.
    AddLimitRows(
        {{"Max value", IDC_MAX_MINUS, IDC_MAX_SLIDER, IDC_MAX_PLUS, IDC_MAX, 127},
         {"Min value:", IDC_MIN_MINUS, IDC_MIN_SLIDER, IDC_MIN_PLUS, IDC_MIN, 149},
         {"High Alarm Value:", IDC_HIGH_MINUS, IDC_HIGH_SLIDER, IDC_HIGH_PLUS, IDC_HIGH, 171},
         {"Max value:", IDC_DIR_MAX_MINUS, IDC_DIR_MAX_SLIDER, IDC_DIR_MAX_PLUS, IDC_DIR_MAX, 209},
         {"Min value:", IDC_DIR_MIN_MINUS, IDC_DIR_MIN_SLIDER, IDC_DIR_MIN_PLUS, IDC_DIR_MIN, 231}},
        150, [this](int id) { OnStep(id); }, [this](int id) { OnTrackbar(id); });
    // Delete goes round OnOK and its checks, so an element without a channel or with unusable
    // limits can still be removed. The flag has to be set before the dialog ends.
    AddDialogButtons(IDC_CANCEL, IDC_DELETE, 330, 276, [this] {
        m_deleteRequested = true;
        EndDialog(plat::IDOK);
    });

    OnNotify(IDC_DEVICE_LIST, plat::Notify::SelChange, [this] { OnDeviceChosen(); });
    // Both channel lists share one handler; the captured call decides which pair of members a
    // choice fills.
    OnNotify(IDC_SPEED_LIST, plat::Notify::SelChange,
             [this] { OnChannelChosen(IDC_SPEED_LIST, m_channel, m_channelName); });
    OnNotify(IDC_DIRECTION_LIST, plat::Notify::SelChange,
             [this] { OnChannelChosen(IDC_DIRECTION_LIST, m_channelEx, m_channelExName); });
}

bool CSelchDisplayDlg::OnInitDialog() {
    SetDialogButtonImages(IDC_CANCEL, IDC_DELETE);
    SetItemText(IDC_BUZZER, std::to_string(m_buzzerSeconds));
    ShowColours();
    ShowLimitTexts();
    // Comes after ShowLimitTexts, so the edits already hold the stored texts at this point.
    NoteShownLimits({IDC_MAX, IDC_MIN, IDC_HIGH, IDC_DIR_MAX, IDC_DIR_MIN});
    // The ends match the caps in OnStep: 99998 + 1 gives the top and -9998 - 1 the bottom.
    for (int slider : {int(IDC_MAX_SLIDER), int(IDC_MIN_SLIDER), int(IDC_HIGH_SLIDER)})
        SetSliderRange(slider, -9999, 99999);
    for (int slider : {int(IDC_DIR_MAX_SLIDER), int(IDC_DIR_MIN_SLIDER)})
        SetSliderRange(slider, 0, 360);
    // The thumbs start at 0 and not at the stored limits. OnStep works from the stored texts,
    // whereas OnTrackbar compares thumb positions.
    for (int slider : {int(IDC_MAX_SLIDER), int(IDC_MIN_SLIDER), int(IDC_HIGH_SLIDER),
                       int(IDC_DIR_MAX_SLIDER), int(IDC_DIR_MIN_SLIDER)})
        SetSliderPos(slider, 0);
    m_deviceName = FillDeviceList(IDC_DEVICE_LIST, m_deviceId, m_deviceName);
    ClearChoices(IDC_SPEED_LIST);
    ClearChoices(IDC_DIRECTION_LIST);
    // A stored logger that is not among the listed ones leaves both channel lists empty until the
    // user picks another.
    if (FindChoice(Lines(IDC_DEVICE_LIST), m_deviceId) >= 0)
        FillChannels(true);
    return true;
}

// Puts the same lines into both lists, so an index returned for either one can be looked up in
// `lines`. With `select` true the stored codes are looked for and the names refreshed from the
// matching lines; with false an empty code is passed instead.
void CSelchDisplayDlg::FillChannels(bool select) {
    const int runMode = g_Settings.RunMode;
    std::vector<ChoiceLine> lines = ChannelChoices(runMode, m_deviceId, 'A', 11);
    if (runMode == 0) {
        // The AC inputs follow the channels of a logger of a known type, or at opening of any
        // logger with a type.
        if (CentreTypeDefined(m_deviceId) || (select && !CentreDeviceType(m_deviceId).empty())) {
            const auto ac = AcInputChoices();
            lines.insert(lines.end(), ac.begin(), ac.end());
        }
    }
    const int speed = SetChoices(IDC_SPEED_LIST, lines, select ? m_channel : std::string());
    const int direction = SetChoices(IDC_DIRECTION_LIST, lines, select ? m_channelEx : std::string());
    // A negative index means that no line was selected. It has to be caught before the cast, which
    // would turn it into a huge index; the name then stays as it was.
    if (speed >= 0)
        m_channelName = lines[static_cast<std::size_t>(speed)].name;
    if (direction >= 0)
        m_channelExName = lines[static_cast<std::size_t>(direction)].name;
}

void CSelchDisplayDlg::ShowLimitTexts() {
    SetItemText(IDC_MAX, m_maxText);
    SetItemText(IDC_MIN, m_minText);
    SetItemText(IDC_HIGH, m_highText);
    SetItemText(IDC_DIR_MAX, m_maxExText);
    SetItemText(IDC_DIR_MIN, m_minExText);
}

void CSelchDisplayDlg::OnDeviceChosen() {
    if (!TakeChosen(IDC_DEVICE_LIST, m_deviceId, m_deviceName))
        return;
    // The codes belong to the logger chosen before, so they are dropped ahead of the refill and
    // the user has to choose both channels again.
    m_channel.clear();
    m_channelEx.clear();
    FillChannels(false);
    // Limits typed since the last step or trackbar move give way to the stored ones.
    if (g_Settings.RunMode != 0)
        ShowLimitTexts();
}

// `code` and `name` refer straight to the dialog's members. They are cleared first, so that a
// notice without a chosen line leaves the channel unbound and does not keep the old one.
void CSelchDisplayDlg::OnChannelChosen(int listId, std::string& code, std::string& name) {
    code.clear();
    name.clear();
    TakeChosen(listId, code, name);
}

// Moves one limit by one, starting from the stored texts and not from the thumbs or from text
// still being typed. Most cases first hold the old value at a bound next to its neighbour and then
// add or take away one.
void CSelchDisplayDlg::OnStep(int button) {
    const double max = ElementNumber(m_maxText), min = ElementNumber(m_minText),
                 high = ElementNumber(m_highText);
    const double dirMax = ElementNumber(m_maxExText), dirMin = ElementNumber(m_minExText);
    // The target is cut after the step has been added, so a fraction is lost on the first press:
    // 12.5 plus 1 is 13.5 and becomes 13.
    auto step = [&](int slider, int edit, std::string& text, double target) {
        StepLimit(slider, edit, text, TruncToInt(target), FormatElementValue);
    };
    switch (button) {
    case IDC_MAX_MINUS:
        step(IDC_MAX_SLIDER, IDC_MAX, m_maxText, std::max(max, min - 1) - 1);
        break;
    case IDC_MAX_PLUS:
        // The cap comes before the addition, so the result ends at 99999, the top of the trackbar.
        step(IDC_MAX_SLIDER, IDC_MAX, m_maxText, std::min(max, 99998.0) + 1);
        break;
    case IDC_MIN_MINUS:
        step(IDC_MIN_SLIDER, IDC_MIN, m_minText, std::max(min, -9998.0) - 1);
        break;
    case IDC_MIN_PLUS:
        // Min stops one below max: with max 10, a min of 8 becomes 9 and a min of 9 stays 9.
        step(IDC_MIN_SLIDER, IDC_MIN, m_minText, max - 1 > min ? min + 1 : max - 1);
        break;
    case IDC_HIGH_MINUS:
        // High stops one above min: with min 5, a high of 6 is raised to 7 and then stepped back
        // to 6.
        step(IDC_HIGH_SLIDER, IDC_HIGH, m_highText, std::max(high, min + 2) - 1);
        break;
    case IDC_HIGH_PLUS:
        step(IDC_HIGH_SLIDER, IDC_HIGH, m_highText, std::min(high, max - 1) + 1);
        break;
    case IDC_DIR_MAX_MINUS:
        // With a direction min of 90 the max goes no lower than 91, because it is held at 92
        // before the step.
        step(IDC_DIR_MAX_SLIDER, IDC_DIR_MAX, m_maxExText, std::max(dirMax, dirMin + 2) - 1);
        break;
    case IDC_DIR_MAX_PLUS:
        step(IDC_DIR_MAX_SLIDER, IDC_DIR_MAX, m_maxExText, dirMax + 1);
        break;
    case IDC_DIR_MIN_MINUS:
        step(IDC_DIR_MIN_SLIDER, IDC_DIR_MIN, m_minExText, dirMin - 1);
        break;
    case IDC_DIR_MIN_PLUS:
        step(IDC_DIR_MIN_SLIDER, IDC_DIR_MIN, m_minExText, std::min(dirMin, dirMax - 1) + 1);
        break;
    default:
        break;
    }
}

// Runs when the thumb has already moved, so the checks compare thumb positions, and a refused
// thumb is put back from the stored texts. The speed max and min store nothing on a refused move;
// the other three correct the thumb and then store where it stands.
void CSelchDisplayDlg::OnTrackbar(int slider) {
    const int pos = SliderPos(slider);
    switch (slider) {
    case IDC_MAX_SLIDER:
        if (pos > SliderPos(IDC_MIN_SLIDER))
            StoreSliderPosition(slider, IDC_MAX, m_maxText, FormatElementValue);
        else
            SetSliderPos(slider, Current(m_maxText));
        break;
    case IDC_MIN_SLIDER:
        if (pos < SliderPos(IDC_MAX_SLIDER))
            StoreSliderPosition(slider, IDC_MIN, m_minText, FormatElementValue);
        else
            SetSliderPos(slider, Current(m_minText));
        break;
    case IDC_HIGH_SLIDER:
        if (pos <= SliderPos(IDC_MIN_SLIDER))
            SetSliderPos(slider, Current(m_minText) + 1);
        else if (pos >= SliderPos(IDC_MAX_SLIDER))
            SetSliderPos(slider, Current(m_maxText));
        // No position is passed on, so the thumb has to be corrected before this call. With a min
        // of "5", a drag down to the min thumb ends at 6.
        StoreSliderPosition(slider, IDC_HIGH, m_highText, FormatElementValue);
        break;
    case IDC_DIR_MAX_SLIDER:
        if (pos < SliderPos(IDC_DIR_MIN_SLIDER))
            SetSliderPos(slider, Current(m_minExText) + 1);
        StoreSliderPosition(slider, IDC_DIR_MAX, m_maxExText, FormatElementValue);
        break;
    case IDC_DIR_MIN_SLIDER:
        if (pos >= SliderPos(IDC_DIR_MAX_SLIDER))
            SetSliderPos(slider, Current(m_maxExText));
        StoreSliderPosition(slider, IDC_DIR_MIN, m_minExText, FormatElementValue);
        break;
    default:
        break;
    }
}

// Collects everything in locals and writes the members only when all checks have passed. A refused
// OK therefore leaves the stored limits and buzzer time alone and keeps the dialog open.
void CSelchDisplayDlg::OnOK() {
    if (!CheckBound({&m_deviceId, &m_channel, &m_channelEx}))
        return;
    // Only the first three characters count, so codes that differ further on still clash.
    // CheckBound has to come first, as two empty codes would also compare equal.
    if (m_channel.substr(0, 3) == m_channelEx.substr(0, 3)) {
        Notice("Channel is in use, please select another channel.");
        return;
    }
    int seconds = 0;
    if (!CheckBuzzer(IDC_BUZZER, seconds))
        return;
    const std::string maxText = LimitEditText(IDC_MAX, m_maxText),
                      minText = LimitEditText(IDC_MIN, m_minText);
    const std::string highText = LimitEditText(IDC_HIGH, m_highText);
    const std::string maxExText = LimitEditText(IDC_DIR_MAX, m_maxExText);
    const std::string minExText = LimitEditText(IDC_DIR_MIN, m_minExText);
    const double max = ElementNumber(maxText), min = ElementNumber(minText), high = ElementNumber(highText);
    const double dirMax = ElementNumber(maxExText), dirMin = ElementNumber(minExText);
    // Equal values are refused too, which keeps the span of the scale above zero.
    if (max <= min) {
        ErrorNotice("Wind speed Min value must be less than Max values!");
        return;
    }
    if (high >= max) {
        ErrorNotice("High Alarm Value must be within Max and Min values!");
        return;
    }
    if (dirMin >= dirMax) {
        ErrorNotice("Wind direction Min value must be Less than Min values!");
        return;
    }
    // The edit is corrected but nothing is stored, so the user must press OK again and all checks
    // run anew. A max of 150 with a high of 130 gets this far and becomes 120.0; the next OK then
    // stops at the high alarm check.
    if (max < 0 || max > 120) {
        Notice("Wind speed Max value should be within 0 and 120.");
        SetItemText(IDC_MAX, "120.0");
        return;
    }
    if (dirMax < 0 || dirMax > 360) {
        Notice("Wind direction Max value should be within 0 and 360.");
        SetItemText(IDC_DIR_MAX, "360.0");
        return;
    }
    m_buzzerSeconds = seconds;
    // OnInitDialog does not reset the flag, so an accepted OK has to clear what an earlier run may
    // have left.
    m_deleteRequested = false;
    m_maxText = maxText;
    m_minText = minText;
    m_highText = highText;
    m_maxExText = maxExText;
    m_minExText = minExText;
    EndDialog(plat::IDOK);
}
