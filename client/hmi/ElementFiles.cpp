/*
 * Stores page elements as sections of one ini file per element class and builds them again from
 * there. WriteElementSection chooses a writer by the element's key set, and the writers put their
 * keys together in a fixed order. LoadHmiElements takes the values back by position, not by key
 * name, so that order is a contract with ElementRecord and with each element's
 * ApplyElementProperties. A change in one of these places needs the same change in the others.
 */
#include "client/hmi/ElementFiles.h"

#include "client/hmi/ElementText.h"
#include "client/hmi/HmiRegistry.h"
#include "platform/system/System.h"

#include <set>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// One rewrite of the file for the whole section: each key as a private-profile write would
// put it (in place when present, else at the end of the section), the file synced once.
void WriteEntries(CIniFile& ini, const std::string& section, const Entries& entries) {
    plat::WritePrivateProfileStrings(section, entries, ini.GetPath());
}

std::string Int(int value) {
    return std::to_string(value);
}

// The keys every set begins with: the logger, its channel (or channels), the rectangle.
Entries Head(const std::string& deviceId, const Entries& channels, int startX, int startY, int endX,
             int endY) {
    Entries e{{"Device_ID", deviceId}};
    // The channels go between logger and rectangle. One channel therefore puts the rectangle at
    // record position 3 and two put it at 4, which is where RecordRect looks.
    e.insert(e.end(), channels.begin(), channels.end());
    e.insert(
        e.end(),
        {{"Start_X", Int(startX)}, {"Start_Y", Int(startY)}, {"End_X", Int(endX)}, {"End_Y", Int(endY)}});
    return e;
}

void Append(Entries& to, const Entries& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The order maximum, minimum, high, low is fixed by the reading side; the wind writer adds its
// second scale directly after these four.
Entries Limits(double maxLimit, double minLimit, double highLimit, double lowLimit) {
    return {{"Max_Limit", LimitText(maxLimit)},
            {"Min_Limit", LimitText(minLimit)},
            {"High_Limit", LimitText(highLimit)},
            {"Low_Limit", LimitText(lowLimit)}};
}

// The key texts belong to the stored format, "Nomal_Color" included. Under another spelling a
// write would not replace the existing entry but add one at the end of the section, and loading by
// position would still find the old value.
Entries Colours(plat::COLORREF high, plat::COLORREF low, plat::COLORREF normal, plat::COLORREF text) {
    return {{"H-Alarm_Color", ColourText(high)},
            {"L-Alarm_Color", ColourText(low)},
            {"Nomal_Color", ColourText(normal)},
            {"Text_Color", ColourText(text)}};
}

} // namespace

void WriteLampElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                             const std::string& channel, int startX, int startY, int endX, int endY,
                             plat::COLORREF brightColour, plat::COLORREF darkColour, int alarmType,
                             int alarmSoundSeconds, int listIndex) {
    // Eleven values in all: logger, channel, four coordinates, two colours, alarm type, sound time
    // and list index. The sound time goes under ENABLE_ALARM here, while the analog and wind sets
    // use ENABLE_SOUND.
    Entries e = Head(deviceId, {{"Digital_Channel", channel}}, startX, startY, endX, endY);
    Append(e, {{"Bright_Color", ColourText(brightColour)},
               {"Dark_Color", ColourText(darkColour)},
               {"ALARM_TYPE", Int(alarmType)},
               {"ENABLE_ALARM", Int(alarmSoundSeconds)},
               {"LIST_INDEX", Int(listIndex)}});
    WriteEntries(ini, section, e);
}

void WriteTextElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                             const std::string& channel, int startX, int startY, int endX, int endY,
                             plat::COLORREF centreColour, plat::COLORREF borderColour,
                             plat::COLORREF penColour, int listIndex) {
    // Ten values, which with the section name in front make the 11 entries that
    // CText::ApplyElementProperties reads, the list index being the last.
    Entries e = Head(deviceId, {{"Pulse_Channel", channel}}, startX, startY, endX, endY);
    Append(e, {{"Centre_Color", ColourText(centreColour)},
               {"Border_Color", ColourText(borderColour)},
               {"Pen_Color", ColourText(penColour)},
               {"LIST_INDEX", Int(listIndex)}});
    WriteEntries(ini, section, e);
}

void WriteAnalogElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                               const std::string& channel, int startX, int startY, int endX, int endY,
                               plat::COLORREF highColour, plat::COLORREF lowColour,
                               plat::COLORREF normalColour, plat::COLORREF textColour, int listIndex,
                               int alarmSoundSeconds, double maxLimit, double minLimit, double highLimit,
                               double lowLimit) {
    // Sixteen values: six from Head, four limits, four colours, then list index and sound time. In
    // contrast to the lamp, the list index comes before the sound time.
    Entries e = Head(deviceId, {{"Analog_Channel", channel}}, startX, startY, endX, endY);
    Append(e, Limits(maxLimit, minLimit, highLimit, lowLimit));
    Append(e, Colours(highColour, lowColour, normalColour, textColour));
    Append(e, {{"LIST_INDEX", Int(listIndex)}, {"ENABLE_SOUND", Int(alarmSoundSeconds)}});
    WriteEntries(ini, section, e);
}

void WriteChartElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                              const std::string& channel, int startX, int startY, int endX, int endY,
                              plat::COLORREF highColour, plat::COLORREF lowColour,
                              plat::COLORREF normalColour, plat::COLORREF textColour, int listIndex,
                              int alarmSoundSeconds, double maxLimit, double minLimit, double highLimit,
                              double lowLimit) {
    // Charts share the analog key set, so a change to the analog layout reaches them too.
    WriteAnalogElementSection(ini, section, deviceId, channel, startX, startY, endX, endY, highColour,
                              lowColour, normalColour, textColour, listIndex, alarmSoundSeconds, maxLimit,
                              minLimit, highLimit, lowLimit);
}

void WriteWindElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                             const std::string& channel, const std::string& channelEx, int startX, int startY,
                             int endX, int endY, plat::COLORREF highColour, plat::COLORREF lowColour,
                             plat::COLORREF normalColour, plat::COLORREF textColour, int listIndex,
                             int alarmSoundSeconds, double maxLimit, double minLimit, double highLimit,
                             double lowLimit, double maxLimitEx, double minLimitEx) {
    Entries e = Head(deviceId, {{"Analog_Channel", channel}, {"Analog_ChannelEx", channelEx}}, startX, startY,
                     endX, endY);
    Append(e, Limits(maxLimit, minLimit, highLimit, lowLimit));
    // The second scale is written here, in the middle, at value positions 11 and 12 counted from
    // 0. ElementRecord moves the pair to the end of the record when the section is loaded.
    Append(e, {{"Max_LimitE", LimitText(maxLimitEx)}, {"Min_LimitE", LimitText(minLimitEx)}});
    Append(e, Colours(highColour, lowColour, normalColour, textColour));
    Append(e, {{"LIST_INDEX", Int(listIndex)}, {"ENABLE_SOUND", Int(alarmSoundSeconds)}});
    WriteEntries(ini, section, e);
}

// The class name is the file name: text elements are kept in CText.ini. Renaming what ClassName
// returns would cut an element off from its stored sections.
std::string ElementFilePath(const std::string& folder, const std::string& className) {
    return plat::JoinPath(folder, className + ".ini");
}

void WriteElementSection(CIniFile& ini, const std::string& folder, const CDrawElement& e) {
    // A class unknown to the registry writes nothing and leaves the path of `ini` untouched.
    const ElementKind* kind = FindElementKindOfClass(e.ClassName());
    if (!kind)
        return;
    // The caller's `ini` object is turned to this class's file and stays on it after the return.
    ini.SetPath(ElementFilePath(folder, e.ClassName()));
    // The element ID is the section name, so writing an element again updates its own section.
    const std::string& id = e.m_elementId;
    switch (kind->keySet) {
    case ElementKeySet::Lamp:
        WriteLampElementSection(ini, id, e.m_deviceId, e.m_channel, e.m_startX, e.m_startY, e.m_endX,
                                e.m_endY, e.m_brightColor, e.m_darkColor, e.m_alarmType,
                                e.m_alarmSoundSeconds, e.m_listIndex);
        break;
    case ElementKeySet::Text:
        WriteTextElementSection(ini, id, e.m_deviceId, e.m_channel, e.m_startX, e.m_startY, e.m_endX,
                                e.m_endY, e.m_centreColor, e.m_borderColor, e.m_penColor, e.m_listIndex);
        break;
    case ElementKeySet::Analog: {
        // Kinds 5, 6 and 7 go through the chart writer. The two functions have the same
        // parameters, which lets one argument list serve both.
        const bool chart = kind->kind >= 5 && kind->kind <= 7;
        (chart ? WriteChartElementSection : WriteAnalogElementSection)(
            ini, id, e.m_deviceId, e.m_channel, e.m_startX, e.m_startY, e.m_endX, e.m_endY,
            e.m_highAlarmColor, e.m_lowAlarmColor, e.m_normalColor, e.m_textColor, e.m_listIndex,
            e.m_alarmSoundSeconds, e.m_maxLimit, e.m_minLimit, e.m_highLimit, e.m_lowLimit);
        break;
    }
    case ElementKeySet::Wind:
        WriteWindElementSection(ini, id, e.m_deviceId, e.m_channel, e.m_channelEx, e.m_startX, e.m_startY,
                                e.m_endX, e.m_endY, e.m_highAlarmColor, e.m_lowAlarmColor, e.m_normalColor,
                                e.m_textColor, e.m_listIndex, e.m_alarmSoundSeconds, e.m_maxLimit,
                                e.m_minLimit, e.m_highLimit, e.m_lowLimit, e.m_maxLimitEx, e.m_minLimitEx);
        break;
    }
}

// Removes the element's section and leaves those of the other elements in the file. It works from
// the class name alone, without a look into the registry.
void DeleteElementSection(CIniFile& ini, const std::string& folder, const CDrawElement& element) {
    ini.SetPath(ElementFilePath(folder, element.ClassName()));
    ini.DeleteSection(element.m_elementId);
}

// Turns the values of a section into the record the elements read: the section name at 0, then the
// values. Places the section does not fill get empty strings, so the length depends on the key set
// alone and not on the file.
ElementPropertyStrings ElementRecord(const std::string& section, const std::vector<std::string>& values,
                                     ElementKeySet keySet) {
    const std::size_t count = static_cast<std::size_t>(KeySetValueCount(keySet));
    ElementPropertyStrings record;
    record.push_back(section);
    if (keySet == ElementKeySet::Wind) {
        // Takes the second scale, values 11 and 12, to the end of the record. The first colour,
        // value 13, thus lands at 12, the list index, value 17, at 16, and the second maximum,
        // value 11, at 18, just as CWind::ApplyElementProperties expects them.
        for (std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 11, 12})
            record.push_back(i < values.size() ? values[i] : std::string());
        return record;
    }
    for (std::size_t i = 0; i < count; ++i)
        record.push_back(i < values.size() ? values[i] : std::string());
    return record;
}

namespace {

// The stored rectangle of a record, read as ApplyIdentity reads it.
plat::Rect RecordRect(const ElementPropertyStrings& record, ElementKeySet keySet) {
    // The wind's second channel shifts its rectangle by one place.
    const std::size_t at = keySet == ElementKeySet::Wind ? 4 : 3;
    // A position past the end of the record reads as 0.
    auto value = [&](std::size_t i) { return i < record.size() ? ElementInt(record[i]) : 0; };
    return plat::Rect(value(at), value(at + 1), value(at + 2), value(at + 3));
}

std::string RectText(const plat::Rect& r) {
    return "Start_X=" + std::to_string(r.left) + ", Start_Y=" + std::to_string(r.top) +
           ", End_X=" + std::to_string(r.right) + ", End_Y=" + std::to_string(r.bottom);
}

} // namespace

// Builds the elements of one class for a page and appends them to `list`, which may already hold
// elements of other classes. A section passes the checks for name, length, page limit, rectangle
// and history list in turn; failing one of them loses only that element. `notes` may be null, and
// then nothing is reported.
void LoadHmiElements(CIniFile& ini, const std::string& folder, int classIndex, QWidget* page,
                     HmiElementList& list, HmiLoadNotes* notes) {
    const ElementKind* kind = FindElementKindOfClassIndex(classIndex);
    // An unknown class index or a path that cannot be set ends the load with `list` unchanged.
    if (!kind || !ini.SetPath(ElementFilePath(folder, kind->className)))
        return;
    // One read of the file for all its sections: a page of thousands loads in time that grows
    // with their number.
    std::vector<CIniFile::Section> sections = ini.GetSections();
    if (sections.empty())
        return;
    // Lives until the function returns and so spans the creation of all elements below.
    HmiPageLoadingScope loading;
    const std::size_t count = static_cast<std::size_t>(KeySetValueCount(kind->keySet));
    std::set<std::string> seen;
    for (CIniFile::Section& section : sections) {
        // A second section of one name is no element of its own: the files read the first.
        if (!seen.insert(section.name).second)
            continue;
        if (section.values.size() < count)
            continue; // an empty or cut section: that element is lost, the rest of the page is not
        // The limit counts the whole page, with elements of classes loaded earlier. The loop goes
        // on after it is reached, so overLimit ends up as the number of all sections turned away
        // here.
        if (list.size() >= MaxHmiElementsPerPage) {
            // As the editor refuses a 31st element, a stored page does not grow past it either.
            if (notes)
                ++notes->overLimit;
            continue;
        }
        ElementPropertyStrings record = ElementRecord(section.name, section.values, kind->keySet);
        plat::Rect rect = RecordRect(record, kind->keySet);
        // FitElementRect works on `rect` itself, so the original is kept for the note, which
        // should show the numbers found in the file.
        const plat::Rect stored = rect;
        if (!FitElementRect(*kind, rect)) {
            if (notes)
                notes->skipped.push_back(ini.GetPath() + ", section [" + section.name +
                                         "]: no element can be drawn in " + RectText(stored));
            continue;
        }
        const std::size_t listAt = KeySetListIndexPosition(kind->keySet);
        int listIndex = ElementInt(record[listAt]);
        // Comes after the checks above, so that a rejected section does not take up a history
        // list.
        if (!RegisterHmiElement(section.name, listIndex))
            continue; // every history list is taken
        // Written back so that ApplyElementProperties takes the index the element is registered
        // under, rather than the text from the file.
        record[listAt] = std::to_string(listIndex);
        std::unique_ptr<CDrawElement> element = CreateElementOfKind(kind->kind);
        if (!element) {
            // The registration is undone, as no element would use that history list.
            UnregisterHmiElement(section.name, listIndex);
            continue;
        }
        element->ApplyElementProperties(record);
        // Must follow ApplyElementProperties: the record still carries the stored rectangle, and
        // the fitted one has to win. Both are done before the window is created.
        element->SetElementRect(rect);
        element->CreateElementWindow(page, kind->windowText);
        // The list becomes the owner; `element` is null from here on.
        list.push_back(std::move(element));
    }
}
