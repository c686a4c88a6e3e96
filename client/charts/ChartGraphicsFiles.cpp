/*
 * Builds the paths of a profile's chart settings and moves those settings between plain structs
 * and INI keys. The folder is worked out again on each call from the run mode and the page
 * profile's display mode, so no path is cached here. Subject files go through SubjectFilePath,
 * whose empty result makes the reader and the writer give up before they touch a file.
 */
#include "client/charts/ChartGraphicsFiles.h"

#include "client/records/TextNumbers.h"
#include "client/settings/CIniFile.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"

#include <cstdio>

namespace {

// Reader and writer share this key for both the selection and the colour section, so entry n of
// the two arrays belongs to the same line.
std::string LineKey(std::size_t n) {
    return "CH" + std::to_string(n);
}

} // namespace

std::string GraphicsFolderPath(int profile) {
    return plat::JoinPath(ProfilePath(g_Settings.RunMode, ProfileDisplayModes[PageProfileEntry]),
                          "GraphicsFolder" + std::to_string(profile));
}

std::string SubjectFilePath(int profile, const std::string& subject) {
    if (!plat::IsPlainFileName(subject))
        return {};
    return plat::JoinPath(GraphicsFolderPath(profile), subject + ".ini");
}

ChartGraphicsConfig ReadChartGraphicsConfig(int profile) {
    CIniFile ini;
    ini.SetPath(plat::JoinPath(GraphicsFolderPath(profile), "ChartConfig.ini"));
    ChartGraphicsConfig config;
    config.grouping = TextToInt(ini.GetString("CHART_TYPE", "Type"));
    config.drawStyle = TextToInt(ini.GetString("CHART_TYPE", "Draw"));
    config.subject = ini.GetString("CHART_TYPE", "Channel");
    return config;
}

void WriteChartGraphicsConfig(int profile, const ChartGraphicsConfig& config) {
    CIniFile ini;
    ini.SetPath(plat::JoinPath(GraphicsFolderPath(profile), "ChartConfig.ini"));
    ini.WriteString("CHART_TYPE", "Type", std::to_string(config.grouping));
    ini.WriteString("CHART_TYPE", "Draw", std::to_string(config.drawStyle));
    ini.WriteString("CHART_TYPE", "Channel", config.subject);
}

bool ReadChartSubjectFile(int profile, const std::string& subject, ChartSubjectFile& file) {
    const std::string path = SubjectFilePath(profile, subject);
    // Without the existence test, a subject that was never saved would look like one saved with
    // empty texts.
    if (path.empty() || !plat::FileExists(path))
        return false;
    CIniFile ini;
    ini.SetPath(path);
    file.system = ini.GetString("CHART_COLOR", "System");
    file.interval = ini.GetString("CHART_TIME", "Interval");
    for (std::size_t n = 0; n < 8; ++n) {
        file.lines[n] = ini.GetString("CH_SELECT", LineKey(n));
        file.colours[n] = ini.GetString("CH_COLOR", LineKey(n));
    }
    return true;
}

bool WriteChartSubjectFile(int profile, const std::string& subject, const ChartSubjectFile& file,
                           bool withInterval) {
    const std::string path = SubjectFilePath(profile, subject);
    if (path.empty())
        return false;
    CIniFile ini;
    ini.SetPath(path);
    ini.WriteString("CHART_COLOR", "System", file.system);
    // Without the flag the key is not touched, so an interval stored earlier stays in the file.
    if (withInterval)
        ini.WriteString("CHART_TIME", "Interval", file.interval);
    for (std::size_t n = 0; n < 8; ++n) {
        ini.WriteString("CH_SELECT", LineKey(n), file.lines[n]);
        ini.WriteString("CH_COLOR", LineKey(n), file.colours[n]);
    }
    return true;
}

std::string ColourText(plat::COLORREF colour) {
    char text[16];
    // Zero padding gives each part three digits, so a reader can cut the text by position:
    // RGB(255, 8, 0) becomes "255008000".
    std::snprintf(text, sizeof text, "%03d%03d%03d", plat::GetRValue(colour), plat::GetGValue(colour),
                  plat::GetBValue(colour));
    return text;
}
