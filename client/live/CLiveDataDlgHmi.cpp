// The live view's HMI pages: the intake into the elements' lists and states with their alarm
// rules, the profile alarm of a page, the right click that acknowledges or opens a channel
// pop-up, relay commands on relay lamps and their results, the tooltips of the chart elements,
// the element names and the clearing of a page's data.
#include "client/live/CLiveDataDlg.h"
#include "client/live/RecordReadings.h"

#include "client/book/AddressBook.h"
#include "client/charts/CentreNames.h"
#include "client/hmi/CDrawElement.h"
#include "client/link/RelayCommandSender.h"
#include "client/live/CCmdManagerDlg.h"
#include "client/live/CInforDlg.h"
#include "client/live/CRelayOctrlMgDlg.h"
#include "client/live/CWindProInfoDlg.h"
#include "client/live/ElementPoints.h"
#include "client/records/ClientGlobals.h"
#include "client/records/PointLists.h"
#include "client/records/TextNumbers.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "platform/ui/Prompt.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The class name is compared as exact text, so "CLamp" does not match a CLampEx element; each
// variant has to be named on its own, as the two helpers below do.
bool Is(const CDrawElement& e, const char* className) {
    return std::strcmp(e.ClassName(), className) == 0;
}

bool IsLamp(const CDrawElement& e) {
    return Is(e, "CLamp") || Is(e, "CLampEx");
}

bool IsRelayLamp(const CDrawElement& e) {
    return Is(e, "CRelayOutLamp") || Is(e, "CRelayOutLampEx");
}

} // namespace

// Offers one record to every element of page p, shown or not. The first letter of an element's
// channel picks the record's reading list and the alarm rule. Texts are appended to the caller's
// list, so a channel that is in alarm on two pages gives two lines in the same mail.
void CLiveDataDlg::HmiIntake(int p, const tagdatastruct& record, std::vector<std::string>& alarms) {
    for (auto& owned : m_hmiPages[static_cast<std::size_t>(p)].elements) {
        CDrawElement& e = *owned;
        // Elements without a channel are dropped here, because the first letter chooses the case
        // below.
        if (!SameId(e.m_deviceId, record.m_deviceId) || e.m_channel.empty())
            continue;
        const int n = ChannelNumber(e.m_channel);
        // Stays false unless a case finds an alarm. A break inside a case still reaches the common
        // tail after the switch, while a continue skips it.
        bool alarmed = false;
        switch (e.m_channel[0]) {
        case 'A': {
            const std::string reading = Reading(record.m_A, n, 15);
            if (Is(e, "CWind")) {
                // A wind element needs both of its readings. If either is missing, no point is
                // stored and the alarm state of the previous record stays.
                if (IsMissingReading(reading) || e.m_channelEx.empty())
                    break;
                const std::string second = Reading(record.m_A, ChannelNumber(e.m_channelEx), 15);
                if (IsMissingReading(second))
                    break;
                {
                    // The lock covers only the insertion into the shared point list and is
                    // released before the alarm pictures and the sound are touched.
                    std::lock_guard lock(LiveDataMutex);
                    AddElementPointPair(e.m_listIndex, reading, second, record.m_uploadTime,
                                        record.m_uploadDate);
                }
                // A wind element lights and sounds, but gives no alarm text.
                e.m_alarmState = TextToDouble(reading) >= e.m_highLimit ? 1 : 0;
                alarmed = e.m_alarmState == 1;
                break;
            }
            // A missing reading adds no point and leaves the earlier alarm state as it was, so a
            // gap in the data does not end an alarm.
            if (IsMissingReading(reading))
                break;
            {
                std::lock_guard lock(LiveDataMutex);
                AddElementPoint(e.m_listIndex, reading, record.m_uploadTime, record.m_uploadDate);
            }
            const double v = TextToDouble(reading);
            // Both limits are inclusive and the high one is tested first. With limits 30 and 10, a
            // reading of 30 gives 1, 10 gives 2 and 20 gives 0. The state is worked out anew from
            // each reading, so an alarm acknowledged by a right click returns with the next
            // reading that is still beyond a limit.
            e.m_alarmState = v >= e.m_highLimit ? 1 : v <= e.m_lowLimit ? 2 : 0;
            if (e.m_alarmState == 1)
                alarms.push_back("Channel: " + e.m_channel + ", High Level Alarm, " + reading + " higher " +
                                 LevelText(e.m_highLimit));
            else if (e.m_alarmState == 2)
                alarms.push_back("Channel: " + e.m_channel + ", Low Level Alarm, " + reading + " lower " +
                                 LevelText(e.m_lowLimit));
            alarmed = e.m_alarmState != 0;
            break;
        }
        case 'D': {
            // Unlike the analog and pulse cases, an empty reading is handed on as the latest point
            // too, and the lamp then falls back to state 0.
            const std::string reading = Reading(record.m_K, n, 15);
            {
                std::lock_guard lock(LiveDataMutex);
                SetElementLatestPoint(e.m_listIndex, reading, record.m_uploadTime, record.m_uploadDate);
            }
            e.m_lampState = 0;
            if (reading.empty())
                break;
            const int value = TextToInt(reading);
            // The alarm value is compared before the special value 3. With alarm type 1, a reading
            // of "1" gives lamp state 2, "0" gives 1 and "3" gives 0. A match with a type other
            // than 0 or 1 lights and sounds but adds no text.
            if (value == e.m_alarmType) {
                e.m_lampState = 2;
                if (e.m_alarmType == 0)
                    alarms.push_back("Channel: " + e.m_channel + ", Open Triggered Alarm");
                else if (e.m_alarmType == 1)
                    alarms.push_back("Channel: " + e.m_channel + ", Close Triggered Alarm");
                alarmed = true;
            } else {
                e.m_lampState = value == 3 ? 0 : 1;
            }
            break;
        }
        case 'P': {
            const std::string reading = Reading(record.m_P, n, 9);
            // Pulse channels have no alarm rule; a missing reading keeps the latest point already
            // stored.
            if (IsMissingReading(reading))
                break;
            std::lock_guard lock(LiveDataMutex);
            SetElementLatestPoint(e.m_listIndex, reading, record.m_uploadTime, record.m_uploadDate);
            break;
        }
        case 'O': {
            const std::string reading = Reading(record.m_O, n, 5);
            // A relay state of "0" gives lamp state 1, another present state gives 2 and a missing
            // one gives 0. The alarmed flag stays false, so a switched relay neither marks the
            // profile button nor starts the sound.
            if (IsMissingState(reading)) {
                e.m_lampState = 0;
                break;
            }
            e.m_lampState = reading == "0" ? 1 : 2;
            std::lock_guard lock(LiveDataMutex);
            SetElementLatestPoint(e.m_listIndex, reading, record.m_uploadTime, record.m_uploadDate);
            break;
        }
        default:
            continue; // another letter: not even the refresh flag
        }
        // The button is marked even when page p is not the one on screen. The sound needs a
        // positive number of seconds, so 0 makes an element's alarm silent.
        if (alarmed) {
            MarkProfileAlarm(p);
            if (e.m_alarmSoundSeconds > 0)
                StartAlarmSound(e.m_alarmSoundSeconds);
        }
        // Set for each matching element with a known channel letter, even when its reading was
        // missing and nothing was stored.
        m_hmiNewDataFlag = 1;
    }
}

// Lamps are judged by their lamp state and other elements by their alarm state, with text elements
// left out. An acknowledged lamp has state 3 and so no longer counts.
bool CLiveDataDlg::HmiProfileInAlarm(int p) const {
    for (const auto& owned : m_hmiPages[static_cast<std::size_t>(p)].elements) {
        const CDrawElement& e = *owned;
        if (IsLamp(e) ? e.m_lampState == 2 : !Is(e, "CText") && e.m_alarmState != 0)
            return true;
    }
    return false;
}

// Fills a new pop-up from the element's settings and its latest point, then opens it. Everything
// is copied in before Open, and wind elements get their own pop-up with two channels and two
// values.
void CLiveDataDlg::OpenInfoPopup(CDrawElement& e, const QPoint& point) {
    // Names as the book has them now; they stay in the element.
    if (e.m_deviceId != "NULL")
        e.m_deviceName = GetDeviceBookName(e.m_deviceId);
    // The text "NULL" marks an unset channel; the lookup is then skipped and the element keeps the
    // name it had.
    if (e.m_channel != "NULL")
        e.m_channelName = GetChannelName(e.m_deviceId, e.m_channel);
    const LatestReading latest = GetElementLatestPoint(e.m_listIndex);
    // Keeps the last eight characters, the clock time. A text of 19 characters ending in
    // "10:20:30" is cut from position 11, and one of eight or fewer is used whole.
    const std::string time =
        latest.m_time.size() > 8 ? latest.m_time.substr(latest.m_time.size() - 8) : latest.m_time;
    const int corner = CInfoPopup::Corner(point, m_hmiPageRect);
    if (Is(e, "CWind")) {
        if (e.m_channelEx != "NULL")
            e.m_channelExName = GetChannelName(e.m_deviceId, e.m_channelEx);
        auto* popup = new CWindProInfoDlg(this);
        popup->m_click = point;
        popup->m_corner = corner;
        popup->m_deviceId = e.m_deviceId;
        popup->m_deviceName = e.m_deviceName;
        popup->m_speedChannel = e.m_channel;
        popup->m_speedChannelName = e.m_channelName;
        popup->m_directionChannel = e.m_channelEx;
        popup->m_directionChannelName = e.m_channelExName;
        popup->m_speedHighLimit = e.m_highLimit;
        popup->m_uploadTime = time;
        popup->m_uploadDate = latest.m_date;
        popup->m_speedValue = latest.m_value;
        popup->m_directionValue = latest.m_secondValue;
        // Held in a QPointer, which turns null by itself when the pop-up is deleted, so later
        // users have to test it first.
        m_windInfoPopup = popup;
        popup->Open();
        return;
    }
    auto* popup = new CInforDlg(this);
    popup->m_click = point;
    popup->m_corner = corner;
    popup->m_deviceId = e.m_deviceId;
    popup->m_deviceName = e.m_deviceName;
    popup->m_channel = e.m_channel;
    popup->m_channelName = e.m_channelName;
    popup->m_highLimit = e.m_highLimit;
    popup->m_lowLimit = e.m_lowLimit;
    popup->m_alarmSoundSeconds = e.m_alarmSoundSeconds;
    popup->m_alarmType = e.m_alarmType;
    popup->m_uploadTime = time;
    popup->m_uploadDate = latest.m_date;
    popup->m_currentValue = latest.m_value;
    m_infoPopup = popup;
    popup->Open();
}

// Walks all elements under the point, so one click can acknowledge several overlapping alarms. An
// element that was in alarm opens no pop-up on that click; it takes another right click once the
// alarm is acknowledged.
void CLiveDataDlg::HmiRightClick(const QPoint& point) {
    for (auto& owned : m_hmiPages[static_cast<std::size_t>(CurrentLiveProfile)].elements) {
        CDrawElement& e = *owned;
        if (!e.ElementRect().Contains(point))
            continue;
        // State 2 is an alarm only on a digital channel; on a relay channel it means the relay is
        // switched, and there is nothing to acknowledge.
        const bool digitalLampAlarm =
            IsLamp(e) && !e.m_channel.empty() && e.m_channel[0] == 'D' && e.m_lampState == 2;
        // Pulse texts go straight to the pop-up, whatever their alarm state.
        const bool pulseText = Is(e, "CText") && !e.m_channel.empty() && e.m_channel[0] == 'P';
        if (digitalLampAlarm || (!IsLamp(e) && !pulseText && e.m_alarmState > 0)) {
            // The first right click acknowledges the alarm.
            if (digitalLampAlarm)
                e.m_lampState = 3;
            else
                e.m_alarmState = 0;
            // The state has already changed here, so the element, the profile buttons and the
            // repaint all work from the acknowledged state. It lasts until HmiIntake judges the
            // next reading.
            e.RefreshElement();
            UpdateProfileButtons(CurrentLiveProfile);
            RedrawRect(e.ElementRect());
            continue;
        }
        // With a pop-up already open the whole walk ends, so no second one is stacked on it and
        // elements further down the list are not acknowledged.
        if (InfoPopupOpen)
            return;
        OpenInfoPopup(e, point);
    }
}

// Works only in link mode 1. Each relay lamp under the point gets its own dialog in turn; Cancel
// and Manage go on to the next lamp, while a refused command ends the walk.
void CLiveDataDlg::RelayCommandOnLamps(const QPoint& point) {
    if (g_Settings.LinkMode != 1)
        return;
    // The elements the walk visits stay those of the page as it was (a dialog runs inside it).
    std::vector<QPointer<CDrawElement>> lamps;
    for (auto& owned : m_hmiPages[static_cast<std::size_t>(CurrentLiveProfile)].elements)
        if (owned->ElementRect().Contains(point) && IsRelayLamp(*owned))
            lamps.emplace_back(owned.get());
    for (const QPointer<CDrawElement>& lamp : lamps) {
        // An element deleted while an earlier dialog was open has turned its pointer null and is
        // skipped.
        if (!lamp)
            continue;
        // The first click of the double-click opened the general pop-up.
        if (m_infoPopup)
            m_infoPopup->Destroy();
        // Copied before the dialog runs, because the lamp may be gone by the time it returns.
        const std::string deviceId = lamp->m_deviceId, channel = lamp->m_channel;
        CRelayOctrlMgDlg dialog(this);
        if (dialog.DoModal() != plat::IDOK)
            continue;
        if (dialog.m_choice == CRelayOctrlMgDlg::Manage) {
            CCmdManagerDlg manager(this);
            manager.DoModal();
            continue;
        }
        if (dialog.m_choice != CRelayOctrlMgDlg::On && dialog.m_choice != CRelayOctrlMgDlg::Off)
            continue;
        // Tested after the dialog, so a link that was stopped while it was open is noticed before
        // a command is queued.
        if (g_LinkStopped.load()) {
            plat::MessageBox(this, "Click \"Connect\" to start receiving data.");
            return;
        }
        if (g_LiveCheckRunning.load()) {
            plat::MessageBox(this, "Check [STATUS] is Running.");
            return;
        }
        if (!QueueRelayCommand(deviceId, channel, dialog.m_choice == CRelayOctrlMgDlg::On ? 1 : 0))
            return;
    }
}

// Applies a relay reply to page p. Each character of states is one relay, counted from 1: with
// "01", channel number 1 reads "0" and gets lamp state 1, and number 2 reads "1" and gets 2. A
// number outside the text yields an empty state.
void CLiveDataDlg::HmiRelayResult(int p, const std::string& deviceId, const RelayReplyPoint& point,
                                  const std::string& states) {
    for (auto& owned : m_hmiPages[static_cast<std::size_t>(p)].elements) {
        CDrawElement& e = *owned;
        if (e.m_deviceId != deviceId || e.m_channel.empty() || e.m_channel[0] != 'O')
            continue;
        const int n = ChannelNumber(e.m_channel);
        const std::string state = n >= 1 && n <= static_cast<int>(states.size())
                                      ? states.substr(static_cast<std::size_t>(n - 1), 1)
                                      : "";
        e.m_lampState = IsMissingState(state) ? 0 : state == "0" ? 1 : 2;
        {
            std::lock_guard lock(LiveDataMutex);
            SetElementLatestPoint(e.m_listIndex, state, point.m_time, point.m_date);
        }
        // Elements of other profiles take the new state without a repaint, since they are not on
        // screen.
        if (p == CurrentLiveProfile)
            RedrawRect(e.ElementRect());
    }
}

// Only chart-like elements have tips, and only in view mode. Where several overlap, the last one
// in the page's list wins, because each hit replaces the tip.
void CLiveDataDlg::HmiTooltip(const QPoint& point) {
    const HmiPage& page = m_hmiPages[static_cast<std::size_t>(CurrentLiveProfile)];
    if (!page.viewMode)
        return;
    for (const auto& owned : page.elements) {
        CDrawElement& e = *owned;
        if (!(Is(e, "CCurve") || Is(e, "CBarchart") || Is(e, "CArea")) || !e.ElementRect().Contains(point))
            continue;
        // The element expects coordinates relative to its own corner: a pointer at (130, 80) over
        // an element starting at (100, 50) is passed as (30, 30).
        const std::string tip = e.GetTipText(point.x() - e.m_startX, point.y() - e.m_startY);
        SetGraphicTip(tip);
    }
}

// Empties the point lists only; the elements keep their settings, lamp states and alarm states. An
// element without a list is skipped.
void CLiveDataDlg::ClearElementData(int profile) {
    for (const auto& owned : m_hmiPages[static_cast<std::size_t>(profile)].elements) {
        LiveDataList* list = ElementPointList(owned->m_listIndex);
        if (!list || list->empty())
            continue;
        std::lock_guard lock(LiveDataMutex);
        list->clear();
    }
}

// Source 0 takes the names from the centre; any other value takes them from the device book, which
// is reloaded once before the walk so that the lookups see its present content.
void CLiveDataDlg::RefreshHmiElementNames(int source) {
    if (source != 0)
        LoadDeviceBook();
    // Covers all pages, so a profile selected later already has the new names.
    for (HmiPage& page : m_hmiPages)
        for (auto& owned : page.elements) {
            CDrawElement& e = *owned;
            if (source != 0)
                e.SetDisplayNames(GetDeviceBookName(e.m_deviceId), GetChannelName(e.m_deviceId, e.m_channel));
            else
                e.SetDisplayNames(GetCentreDeviceName(e.m_deviceId),
                                  GetCentreChannelName(e.m_deviceId, e.m_channel));
        }
}
