// The element files of an HMI page: in the page folder HmiFolder<profile>, one INI file per
// element class named after it ("CLamp.ini"), one section per element named by its id, the
// keys of the class's key set in a fixed order. The loader reads a section by position, never
// by key name, so the order is part of the format.
//
// Values: integers "%d"; colours "%03d%03d%03d" of red, green and blue; limits as LimitText
// ("%lf" cut to five characters when that gives the value back); texts as they stand.
#pragma once

#include "client/hmi/ElementKinds.h"
#include "client/settings/CIniFile.h"
#include "platform/gdi/Colour.h"

#include <QWidget>

#include <string>
#include <vector>

// The section writers: one private-profile write a key, in the set's order, so an existing key
// keeps its line, a missing one is added at the end of the section and a missing section at
// the end of the file. The caller has pointed `ini` at the class's file.
void WriteLampElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                             const std::string& channel, int startX, int startY, int endX, int endY,
                             plat::COLORREF brightColour, plat::COLORREF darkColour, int alarmType,
                             int alarmSoundSeconds, int listIndex);
void WriteTextElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                             const std::string& channel, int startX, int startY, int endX, int endY,
                             plat::COLORREF centreColour, plat::COLORREF borderColour,
                             plat::COLORREF penColour, int listIndex);
void WriteAnalogElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                               const std::string& channel, int startX, int startY, int endX, int endY,
                               plat::COLORREF highColour, plat::COLORREF lowColour,
                               plat::COLORREF normalColour, plat::COLORREF textColour, int listIndex,
                               int alarmSoundSeconds, double maxLimit, double minLimit, double highLimit,
                               double lowLimit);
// The chart kinds' writer: the analog key set.
void WriteChartElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                              const std::string& channel, int startX, int startY, int endX, int endY,
                              plat::COLORREF highColour, plat::COLORREF lowColour,
                              plat::COLORREF normalColour, plat::COLORREF textColour, int listIndex,
                              int alarmSoundSeconds, double maxLimit, double minLimit, double highLimit,
                              double lowLimit);
void WriteWindElementSection(CIniFile& ini, const std::string& section, const std::string& deviceId,
                             const std::string& channel, const std::string& channelEx, int startX, int startY,
                             int endX, int endY, plat::COLORREF highColour, plat::COLORREF lowColour,
                             plat::COLORREF normalColour, plat::COLORREF textColour, int listIndex,
                             int alarmSoundSeconds, double maxLimit, double minLimit, double highLimit,
                             double lowLimit, double maxLimitEx, double minLimitEx);

// The element file of a class in a page folder.
std::string ElementFilePath(const std::string& folder, const std::string& className);
// Writes the element's section into its class's file in the folder with its class's writer.
void WriteElementSection(CIniFile& ini, const std::string& folder, const CDrawElement& element);
// Removes the element's section from its class's file.
void DeleteElementSection(CIniFile& ini, const std::string& folder, const CDrawElement& element);

// What a page load left out, for the one message that tells the person.
struct HmiLoadNotes {
    std::vector<std::string> skipped; // "<file>, section [<id>]: <why>", one per element
    std::size_t overLimit = 0;        // elements past the page's MaxHmiElementsPerPage
};

// The loader: rebuilds one element per section of the class's file (class index 0 to 16, the
// order of FindElementKindOfClassIndex), each a visible child of `page`, appended to `list`
// and registered (HmiRegistry.h). A section with fewer values than the key set, an empty one
// and a second section of a name already loaded from this file are skipped, and the load goes
// on; values after the key set are ignored. The rectangle is held to what the editor could
// make (FitElementRect); a section whose rectangle cannot be drawn is skipped and noted. Once
// `list` holds MaxHmiElementsPerPage elements, further sections are counted in `notes`, not
// loaded. HmiPageLoading is set for the load and cleared after it.
void LoadHmiElements(CIniFile& ini, const std::string& folder, int classIndex, QWidget* page,
                     HmiElementList& list, HmiLoadNotes* notes = nullptr);

// The record of a stored section: its name, then its values in file order; for the wind set
// the 12th and 13th values (Max_LimitE, Min_LimitE) move to the end.
ElementPropertyStrings ElementRecord(const std::string& section, const std::vector<std::string>& values,
                                     ElementKeySet keySet);
