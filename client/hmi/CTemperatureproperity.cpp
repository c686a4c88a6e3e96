/*
 * Edits the settings of an analog element: its logger and channel, four colours, the buzzer time
 * and four limits. The stored limit texts are the common base: steps start from them, accepted
 * trackbar moves write them, and OnOK replaces them with the edited texts once its checks pass.
 * Choosing a logger drops the channel and refills its list. Both OK and Delete end with IDOK, so
 * the caller needs m_deleteRequested to tell them apart.
 */
#include "client/hmi/CTemperatureproperity.h"

#include "client/hmi/ElementText.h"
#include "client/settings/Settings.h"

#include <QGroupBox>

#include <algorithm>
#include <cmath>

namespace {

// The leading integer of a stored limit text, as the trackbar checks compare it.
int WholeOf(const std::string& text) {
    return ElementInt(text);
}

int Trunc(double v) {
    return TruncToInt(v);
}

} // namespace

CTemperatureproperity::CTemperatureproperity(QWidget* parent) : CElementPropertyDlg(parent) {
    resize(Dlu(0, 0, 415, 255).size());
    AddDeviceAndChannelLists(IDC_DEVICE_HEADING, "Device ID && Name", IDC_DEVICE_LIST, IDC_CHANNEL_HEADING,
                             "Device CH && Name", IDC_CHANNEL_LIST);
    auto* group = new QGroupBox(QStringLiteral("Set Channel Information"), this);
    group->setGeometry(Dlu(146, 4, 262, 226));
    // Each row gets the address of its member, so ShowColours can show values that were set after
    // construction.
    AddColourRows({{IDC_TEXT_COLOUR, "Text Color :", &m_textColor},
                   {IDC_HIGH_COLOUR, "High Alarm Color :", &m_highAlarmColor},
                   {IDC_LOW_COLOUR, "Low Alarm Color :", &m_lowAlarmColor},
                   {IDC_NORMAL_COLOUR, "Normal Color :", &m_normalColor}},
                  17, 19);
    AddLabel(-1, "Alarm Buzzer Timer (seconds) : ", Dlu(156, 97, 116, 10));
    AddBuzzerCombo(IDC_BUZZER, Dlu(276, 95, 122, 12));
    AddLimitRows(
        {{"Max Value :", IDC_MAX_MINUS, IDC_MAX_SLIDER, IDC_MAX_PLUS, IDC_MAX, 118},
         {"Min Value :", IDC_MIN_MINUS, IDC_MIN_SLIDER, IDC_MIN_PLUS, IDC_MIN, 145},
         {"High Alarm Value :", IDC_HIGH_MINUS, IDC_HIGH_SLIDER, IDC_HIGH_PLUS, IDC_HIGH, 172},
         {"Low Alarm Value :", IDC_LOW_MINUS, IDC_LOW_SLIDER, IDC_LOW_PLUS, IDC_LOW, 199}},
        104, [this](int id) { OnStep(id); }, [this](int id) { OnTrackbar(id); });
    // Delete takes over the typed limits without the checks that OnOK makes, then ends the dialog;
    // an unbound element can be deleted too.
    AddDialogButtons(plat::IDCANCEL, IDC_DELETE, 274, 234, [this] {
        m_deleteRequested = true;
        TakeLimitEdits();
        EndDialog(plat::IDOK);
    });

    OnNotify(IDC_DEVICE_LIST, plat::Notify::SelChange, [this] { OnDeviceChosen(); });
    OnNotify(IDC_CHANNEL_LIST, plat::Notify::SelChange, [this] {
        // Cleared first, so that a notice without a chosen line leaves the element unbound.
        m_channel.clear();
        m_channelName.clear();
        TakeChosen(IDC_CHANNEL_LIST, m_channel, m_channelName);
    });
}

bool CTemperatureproperity::OnInitDialog() {
    ShowLimitTexts();
    // Needs the edits to be filled already, so it follows ShowLimitTexts.
    NoteShownLimits({IDC_MAX, IDC_MIN, IDC_HIGH, IDC_LOW});
    SetDialogButtonImages(plat::IDCANCEL, IDC_DELETE);
    m_deviceName = FillDeviceList(IDC_DEVICE_LIST, m_deviceId, m_deviceName);
    FillChannels(true);
    SetItemText(IDC_BUZZER, std::to_string(m_buzzerSeconds));
    ShowColours();
    // The thumbs start at 0 whatever the limits: the step buttons and checks work from the
    // stored texts.
    for (int slider : {int(IDC_MAX_SLIDER), int(IDC_MIN_SLIDER), int(IDC_HIGH_SLIDER), int(IDC_LOW_SLIDER)}) {
        // The ends equal the furthest values that the max and min buttons reach in OnStep.
        SetSliderRange(slider, -9999, 99999);
        SetSliderPos(slider, 0);
    }
    return true;
}

// With `select` true the stored channel is looked for and its name refreshed; with false an empty
// code is passed. When nothing matches, m_channelName is left alone.
void CTemperatureproperity::FillChannels(bool select) {
    const int runMode = g_Settings.RunMode;
    std::vector<ChoiceLine> lines = ChannelChoices(runMode, m_deviceId, 'A', 11);
    // The AC inputs follow in server run mode: at opening always, after a choice only for a
    // logger whose type is known.
    if (runMode == 0 && !m_deviceId.empty() && m_deviceId != "NULL" &&
        (select || CentreTypeDefined(m_deviceId))) {
        const auto ac = AcInputChoices();
        lines.insert(lines.end(), ac.begin(), ac.end());
    }
    // `lines` is given away here and must not be read afterwards, so the name below comes from
    // Lines().
    const int selected = SetChoices(IDC_CHANNEL_LIST, std::move(lines), select ? m_channel : std::string());
    if (selected >= 0)
        m_channelName = Lines(IDC_CHANNEL_LIST)[static_cast<std::size_t>(selected)].name;
}

void CTemperatureproperity::ShowLimitTexts() {
    SetItemText(IDC_MAX, m_maxText);
    SetItemText(IDC_MIN, m_minText);
    SetItemText(IDC_HIGH, m_highText);
    SetItemText(IDC_LOW, m_lowText);
}

// Overwrites the stored limits without checking them, so it is called only where the dialog is
// about to end: by Delete, and by OnOK after its checks.
void CTemperatureproperity::TakeLimitEdits() {
    m_maxText = LimitEditText(IDC_MAX, m_maxText);
    m_minText = LimitEditText(IDC_MIN, m_minText);
    m_highText = LimitEditText(IDC_HIGH, m_highText);
    m_lowText = LimitEditText(IDC_LOW, m_lowText);
}

void CTemperatureproperity::OnDeviceChosen() {
    if (!TakeChosen(IDC_DEVICE_LIST, m_deviceId, m_deviceName))
        return;
    // The code was a channel of the previous logger; the user has to choose again.
    m_channel.clear();
    FillChannels(false);
    // Typed limits that no step, trackbar or OK has taken yet give way to the stored ones.
    if (g_Settings.RunMode != 0)
        ShowLimitTexts();
}

// Steps one limit by one, from the stored texts. The value passed on is first held so that adding
// `delta` lands on the wanted side of the neighbouring limit.
void CTemperatureproperity::OnStep(int button) {
    const double max = ElementNumber(m_maxText), min = ElementNumber(m_minText);
    const double high = ElementNumber(m_highText), low = ElementNumber(m_lowText);
    // The value is cut before the step is added: 12.7 becomes 12, then 13 upwards or 11 downwards.
    auto step = [&](int slider, int edit, std::string& text, double v, int delta) {
        StepLimit(slider, edit, text, Trunc(v) + delta, FormatValueByMagnitude);
    };
    switch (button) {
    case IDC_MAX_MINUS:
        step(IDC_MAX_SLIDER, IDC_MAX, m_maxText, std::max(max, min - 1), -1);
        break;
    case IDC_MAX_PLUS:
        // 99998 + 1 ends at 99999, the trackbar's top.
        step(IDC_MAX_SLIDER, IDC_MAX, m_maxText, std::min(max, 99998.0), 1);
        break;
    case IDC_MIN_MINUS:
        step(IDC_MIN_SLIDER, IDC_MIN, m_minText, std::max(min, -9998.0), -1);
        break;
    case IDC_MIN_PLUS:
        // Min stays below max: with max 10, a min of 9 is taken back to 8 and stepped to 9 again,
        // while a min of 7 becomes 8.
        step(IDC_MIN_SLIDER, IDC_MIN, m_minText, max - 1 <= min ? max - 2 : min, 1);
        break;
    case IDC_HIGH_MINUS:
        // High stops one above low: with low 20, a high of 21 is held at 22 and steps back to 21.
        step(IDC_HIGH_SLIDER, IDC_HIGH, m_highText, std::max(high, low + 2), -1);
        break;
    case IDC_HIGH_PLUS:
        step(IDC_HIGH_SLIDER, IDC_HIGH, m_highText, std::min(high, max - 1), 1);
        break;
    case IDC_LOW_MINUS:
        // Low stops one above min in the same way, so the button cannot bring it down to a value
        // that OnOK refuses.
        step(IDC_LOW_SLIDER, IDC_LOW, m_lowText, std::max(low, min + 2), -1);
        break;
    case IDC_LOW_PLUS:
        step(IDC_LOW_SLIDER, IDC_LOW, m_lowText, std::min(low, high - 1), 1);
        break;
    default:
        break;
    }
}

// The thumb has already moved when this runs. Positions are compared with positions, but a thumb
// is put back from the stored texts. Max and min store nothing when refused; high and low are
// corrected first and then stored.
void CTemperatureproperity::OnTrackbar(int slider) {
    const int pos = SliderPos(slider);
    const int maxPos = SliderPos(IDC_MAX_SLIDER), minPos = SliderPos(IDC_MIN_SLIDER);
    const int highPos = SliderPos(IDC_HIGH_SLIDER);
    switch (slider) {
    case IDC_MAX_SLIDER:
        if (pos > minPos)
            StoreSliderPosition(slider, IDC_MAX, m_maxText, FormatValueByMagnitude);
        else
            SetSliderPos(slider, WholeOf(m_maxText));
        break;
    case IDC_MIN_SLIDER:
        if (pos < maxPos)
            StoreSliderPosition(slider, IDC_MIN, m_minText, FormatValueByMagnitude);
        else
            SetSliderPos(slider, WholeOf(m_minText));
        break;
    case IDC_HIGH_SLIDER:
        // At or below the min thumb, high goes to one above the stored min: a min of "10" gives
        // 11.
        if (pos <= minPos)
            SetSliderPos(slider, WholeOf(m_minText) + 1);
        else if (pos >= maxPos)
            SetSliderPos(slider, WholeOf(m_maxText));
        StoreSliderPosition(slider, IDC_HIGH, m_highText, FormatValueByMagnitude);
        break;
    case IDC_LOW_SLIDER:
        if (pos >= highPos)
            SetSliderPos(slider, WholeOf(m_lowText));
        else if (pos <= minPos)
            SetSliderPos(slider, WholeOf(m_minText));
        // Takes no position, so it has to come after the thumb has been corrected.
        StoreSliderPosition(slider, IDC_LOW, m_lowText, FormatValueByMagnitude);
        break;
    default:
        break;
    }
}

// Checks the edited limits as numbers in locals and touches no limit member before all checks
// pass, so a refused OK leaves the stored limits as they were.
void CTemperatureproperity::OnOK() {
    // A code that begins with "NULL" is no choice either.
    if (!CheckBound({&m_deviceId, &m_channel}, true))
        return;
    int seconds = 0;
    if (!CheckBuzzer(IDC_BUZZER, seconds))
        return;
    const double max = ElementNumber(LimitEditText(IDC_MAX, m_maxText));
    const double min = ElementNumber(LimitEditText(IDC_MIN, m_minText));
    const double high = ElementNumber(LimitEditText(IDC_HIGH, m_highText));
    const double low = ElementNumber(LimitEditText(IDC_LOW, m_lowText));
    // Every element scales by Max - Min.
    if (max <= min) {
        ErrorNotice("Max Value must be greater than Min Value !");
        return;
    }
    if (high >= max) {
        ErrorNotice("High Alarm Value must be within Max and Min values !");
        return;
    }
    if (low <= min) {
        ErrorNotice("Low Alarm Value must be within Max and Min values !");
        return;
    }
    m_buzzerSeconds = seconds;
    m_deleteRequested = false;
    // Reads the edits a second time, now for their texts, since the checks above kept only
    // numbers.
    TakeLimitEdits();
    EndDialog(plat::IDOK);
}
