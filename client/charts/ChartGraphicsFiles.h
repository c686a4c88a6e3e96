// The chart-graphics settings of a live profile, in its folder "GraphicsFolder<profile>" of the
// page profile in use: ChartConfig.ini names the grouping, draw style and subject, and one file
// per subject, named after it (a logger ID or a channel code), keeps that subject's colours,
// interval and lines. Read and written through CIniFile.
#pragma once

#include "platform/gdi/Colour.h"

#include <array>
#include <string>

struct ChartGraphicsConfig {
    int grouping = 0;    // [CHART_TYPE] Type: 0 same ID, 1 same channel
    int drawStyle = 0;   // [CHART_TYPE] Draw: 0 line, 1 bar, 2 curve
    std::string subject; // [CHART_TYPE] Channel
};

// A subject file's texts as stored; empty texts for missing keys.
struct ChartSubjectFile {
    std::string system;                 // [CHART_COLOR] System
    std::string interval;               // [CHART_TIME] Interval
    std::array<std::string, 8> lines;   // [CH_SELECT] CH0..CH7
    std::array<std::string, 8> colours; // [CH_COLOR] CH0..CH7
};

std::string GraphicsFolderPath(int profile);
// The subject's file; empty when the subject is not a plain file name, so that no text from a
// file or a person can name a file outside the folder.
std::string SubjectFilePath(int profile, const std::string& subject);

ChartGraphicsConfig ReadChartGraphicsConfig(int profile);
void WriteChartGraphicsConfig(int profile, const ChartGraphicsConfig& config);
// False when the subject has no file (or no plain name); `file` is then left as it was.
bool ReadChartSubjectFile(int profile, const std::string& subject, ChartSubjectFile& file);
// Writes every key, the interval only when `withInterval`. False when the name is not plain.
bool WriteChartSubjectFile(int profile, const std::string& subject, const ChartSubjectFile& file,
                           bool withInterval);

// "%03d%03d%03d" of red, green and blue.
std::string ColourText(plat::COLORREF colour);
