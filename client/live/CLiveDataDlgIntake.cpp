// The live view's record intake: every record's readings into the lists of every profile that
// shows its logger, the pane, LED row and element alarm rules, the alarm pictures, the alarm
// sound and one alarm e-mail text per record.
#include "client/live/CLiveDataDlg.h"
#include "client/live/RecordReadings.h"

#include "client/book/AddressBook.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/TrendSeries.h"
#include "client/records/ChartSlot.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ExportBuffer.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

// Offers the record to all ten profiles, hidden ones included, and lets each profile's display
// mode choose the intake. The alarm texts of all profiles gather in one list, which is why a
// record leads to at most one mail.
void CLiveDataDlg::OnLiveRecord(const tagdatastruct& record) {
    // The timed export collects every record that arrives while it runs; a buffer that cannot
    // be written loses no display work.
    if (ExportCollecting.load())
        WriteLiveRecordToBuffer(record);
    m_newDataFlag = 1;
    std::vector<std::string> alarms;
    for (int p = 0; p < 10; ++p) {
        switch (ProfileDisplayModes[static_cast<std::size_t>(p)]) {
        case ModeSplit:
            SplitScreenIntake(p, record, alarms);
            break;
        case ModeHmi:
            HmiIntake(p, record, alarms);
            break;
        case ModeChart:
            // Chart graphics and listings get no alarm list: they show data but raise no alarm.
            ChartGraphicsIntake(p, record);
            break;
        case ModeListing:
            AddListingRow(record);
            break;
        default:
            break;
        }
    }
    if (!alarms.empty())
        QueueAlarmMail(record, alarms);
}

// Pane k and LED row k share only the loop index. Each is matched with the record's logger
// separately, so one record can feed several panes and rows of the same profile.
void CLiveDataDlg::SplitScreenIntake(int p, const tagdatastruct& record, std::vector<std::string>& alarms) {
    auto& panes = ChartSlotConfig[static_cast<std::size_t>(p)];
    auto& leds = LedCellTable[static_cast<std::size_t>(p)];
    for (int k = 0; k < 9; ++k) {
        ChartSlot& slot = panes[static_cast<std::size_t>(k)];
        if (SameId(slot.m_deviceId, record.m_deviceId)) {
            // Cleared before the reading is looked at, so a record of this logger without a usable
            // reading ends the pane's alarm. HMI elements keep theirs in that case.
            slot.m_alarmState = 0;
            // Only analog channels reach a pane's list; for other letters the reading stays empty
            // and the block below is skipped.
            const bool analog = !slot.m_channelId.empty() && slot.m_channelId[0] == 'A';
            const std::string reading =
                analog ? Reading(record.m_A, ChannelNumber(slot.m_channelId), 15) : "";
            const bool wind = slot.m_chartStyle == 112;
            const std::string second =
                analog && wind ? Reading(record.m_A, ChannelNumber(slot.m_secondChannelId), 15) : "";
            // A wind pane needs both readings; with one missing, no point is stored and no limit
            // is tested.
            if (analog && !IsMissingReading(reading) && (!wind || !IsMissingReading(second))) {
                TimeData point;
                point.m_value = reading;
                point.m_secondValue = second;
                point.m_deviceId = record.m_deviceId;
                point.m_time = record.m_uploadTime;
                point.m_date = record.m_uploadDate;
                {
                    // Held only while the point goes into the shared list, not during the alarm
                    // work that follows.
                    std::lock_guard lock(LiveDataMutex);
                    InsertPoint(LivePaneData[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)], point,
                                ReadingListLimit);
                }
                const double v = std::atof(reading.c_str());
                // Limits are inclusive: with 30 and 10, a reading of 30 gives state 1, 10 gives 2
                // and 20 gives 0. The low test comes second, so it wins if a reading meets both.
                if (v >= slot.m_highLimit)
                    slot.m_alarmState = 1;
                // Wind has no low alarm; its low limit is ignored.
                if (!wind && v <= slot.m_lowLimit)
                    slot.m_alarmState = 2;
                if (slot.m_alarmState == 1)
                    alarms.push_back("Channel: " + slot.m_channelId + ", High Level Alarm, " + reading +
                                     " higher " + LevelText(slot.m_highLimit));
                else if (slot.m_alarmState == 2)
                    alarms.push_back("Channel: " + slot.m_channelId + ", Low Level Alarm, " + reading +
                                     " lower " + LevelText(slot.m_lowLimit));
                if (slot.m_alarmState != 0) {
                    MarkProfileAlarm(p);
                    if (slot.m_alarmTime > 0)
                        StartAlarmSound(slot.m_alarmTime);
                }
            }
        }

        LedCellConfig& led = leds[static_cast<std::size_t>(k)];
        // The pane part is already done at this point, so continue skips only the LED row.
        if (!SameId(led.m_deviceId, record.m_deviceId))
            continue;
        // The starting state, which remains when the row has no channel or its letter is neither D
        // nor O.
        led.m_lampState = LedCellConfig::NoReading;
        if (led.m_channelId.empty())
            continue;
        const int n = ChannelNumber(led.m_channelId);
        if (led.m_channelId[0] == 'D') {
            led.m_time = record.m_uploadTime;
            led.m_date = record.m_uploadDate;
            led.m_value = Reading(record.m_K, n, 28);
            // Compared as text, not as a number. With an alarm value of "1", a reading of "1"
            // gives Alarm, "0" gives Normal and "3" gives NoReading. Only the alarm values "0" and
            // "1" have a mail text; another match still lights and sounds.
            if (led.m_value == led.m_channelAlarm) {
                led.m_lampState = LedCellConfig::Alarm;
                if (led.m_channelAlarm == "0")
                    alarms.push_back("Channel: " + led.m_channelId + ", Open Triggered Alarm");
                else if (led.m_channelAlarm == "1")
                    alarms.push_back("Channel: " + led.m_channelId + ", Close Triggered Alarm");
                MarkProfileAlarm(p);
                if (led.m_alarmTime > 0)
                    StartAlarmSound(led.m_alarmTime);
            } else {
                led.m_lampState = led.m_value.empty() || led.m_value == "3" ? LedCellConfig::NoReading
                                                                            : LedCellConfig::Normal;
            }
        } else if (led.m_channelId[0] == 'O') {
            led.m_time = record.m_uploadTime;
            led.m_date = record.m_uploadDate;
            led.m_value = Reading(record.m_O, n, 8);
            // A relay row shows its state only and raises no alarm: "0" is Normal and any other
            // text that is not empty is RelayOn.
            led.m_lampState = led.m_value.empty()  ? LedCellConfig::NoReading
                              : led.m_value == "0" ? LedCellConfig::Normal
                                                   : LedCellConfig::RelayOn;
        }
    }
}

// Grouping 0 means the block's title is a logger and its lines are channels; otherwise the title
// is a channel and the lines are loggers. The record's logger is therefore matched with the title
// in one case and with the line ids in the other.
void CLiveDataDlg::ChartGraphicsIntake(int p, const tagdatastruct& record) {
    const ChartProfileBlock& block = m_chart->Block(p);
    if (block.m_grouping == 0) {
        // One logger, its channels as the lines.
        if (!SameId(block.m_title, record.m_deviceId))
            return;
        std::vector<std::string> lines, readings;
        for (int j = 0; j < 8; ++j) {
            const std::string& id = block.m_lineIds[static_cast<std::size_t>(j)];
            if (id.empty())
                continue;
            // The slot number travels with the reading, so unused slots leave gaps rather than
            // shifting lines: ids in slots 0 and 3 give lines "0" and "3". Both vectors must grow
            // together, which is why an empty reading is pushed as well.
            lines.push_back(std::to_string(j));
            readings.push_back(Reading(record.m_A, ChannelNumber(id), 28));
        }
        if (lines.empty())
            return;
        // Taken after the readings are collected and held until the sample has been added.
        std::lock_guard lock(LiveDataMutex);
        AddLiveChartSample(*m_chart, p, lines, readings, record.m_uploadDate + " " + record.m_uploadTime,
                           record.m_uploadDate);
        return;
    }
    // One channel, loggers as the lines.
    for (int j = 0; j < 8; ++j) {
        if (!SameId(block.m_lineIds[static_cast<std::size_t>(j)], record.m_deviceId))
            continue;
        const int n = ChannelNumber(block.m_title);
        // Titles starting with A read the analog list; every other title reads the record's AC
        // list.
        const std::string reading = !block.m_title.empty() && block.m_title[0] == 'A'
                                        ? Reading(record.m_A, n, 15)
                                        : Reading(record.m_AC, n, 2);
        // In run mode 0 the plain upload time is passed; in the other modes it is a key built from
        // date and time.
        const std::string time = g_Settings.RunMode != 0
                                     ? PointSortKey(record.m_uploadDate, record.m_uploadTime)
                                     : record.m_uploadTime;
        AddLiveChannelSample(p, j, reading, time, record.m_uploadDate);
        // Only the first line with this logger is fed; a second slot holding the same id gets
        // nothing.
        return;
    }
}

// Each profile has its own alarm picture, and the current profile a second one that replaces it.
// For profile 4 that is 175, or 217 while it is selected. Red is passed as the pictures'
// transparent colour.
void CLiveDataDlg::MarkProfileAlarm(int p) {
    const QColor red(255, 0, 0);
    SetProfileButtonPicture(p, 171 + p, red);
    if (p == CurrentLiveProfile)
        SetProfileButtonPicture(p, 213 + p, red);
}

// Builds the text before the queue is entered: a head with time, logger and book name, then one
// line per alarm, each ended by a semicolon. The caller passes a list that is not empty, so no
// mail consists of the head alone.
void CLiveDataDlg::QueueAlarmMail(const tagdatastruct& record, const std::vector<std::string>& alarms) {
    std::string text = "Date/Time: " + record.m_uploadDate + " " + record.m_uploadTime + ";\n" +
                       "Device ID: " + record.m_deviceId + ";\n" +
                       "Device Name: " + GetDeviceBookName(record.m_deviceId) + ";\n";
    for (const std::string& alarm : alarms)
        text += alarm + ";\n";
    AlarmMailQueue.With([&](std::deque<std::string>& queue) { queue.push_back(std::move(text)); });
}

// ---------------------------------------------------------------- alarm sound

void CLiveDataDlg::StartAlarmSound(int seconds) {
    // Stopped first in every case, so a muted alarm also ends a replay that was running.
    KillTimer(kAlarmSoundTimer);
    if (AudioAlarmMuted) {
        // While muted, the button still changes its pictures and tip, but the remaining count is
        // set to 0 and the timer stays off.
        SetAlarmVoicePictures(202, 272, Qt::black);
        m_alarmVoiceTip = "Disable Audio Alarm";
        if (auto* button = ItemAs<plat::ImageButton>(IDC_ALARM_VOICE))
            button->SetTooltipText(QString::fromStdString(m_alarmVoiceTip));
        AlarmSoundCount = 0;
        return;
    }
    // Overlapping alarms do not add up; the longer one wins. With 10 left, a new alarm of 5 keeps
    // 10, and one of 20 raises it to 20.
    AlarmSoundCount = std::max(AlarmSoundCount, seconds);
    SetTimer(kAlarmSoundTimer, 1000);
    SetAlarmVoicePictures(203, 203, QColor(255, 0, 0));
}

// Opens the file anew on each call. If that fails it returns before the open flag is set, so the
// flag is not raised for a sound that did not start.
void CLiveDataDlg::PlayAlarmWave() {
    // The program folder's own sound first, else the one shipped with an installed program.
    const std::string path = plat::FindProgramFile("ALARM.WAV");
    // A missing or unplayable file is silent; the count and the pictures go on all the same. A
    // machine without a sound output is told once, or the person would wait for a sound.
    if (!m_alarmWave.Open(path)) {
        if (m_alarmWave.NoSoundOutput() && !m_toldNoSoundOutput) {
            // Set before the message is shown, so the replays that follow do not bring up another
            // one.
            m_toldNoSoundOutput = true;
            plat::MessageBoxAsync("Alarm sounds cannot be played: no sound device could be opened.",
                                  std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        }
        return;
    }
    // The length is that of the file just opened, so it can be read only after Open has succeeded.
    m_alarmWaveLength = QueryAlarmWave();
    // Keeps the lower 24 bits: a length of 2500 stays 2500, and anything from 16777216 up wraps
    // round.
    m_alarmWaveEnd = m_alarmWaveLength & 0xFFFFFF;
    m_alarmWave.Play();
    m_alarmWaveOpen = 1;
}

// Resets the flag together with the player, so that AlarmWaveOpen answers false from here on.
void CLiveDataDlg::CloseAlarmWave() {
    m_alarmWave.Close();
    m_alarmWaveOpen = 0;
}

std::uint32_t CLiveDataDlg::QueryAlarmWave() const {
    return m_alarmWave.LengthMs();
}
