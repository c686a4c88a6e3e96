// The readable form of a setting command in the batch setup lists of both tools: what it sets
// (the Object column) and its values (the Parameters column).
#pragma once

#include <string>

struct CommandDescription {
    std::string object;
    std::string parameters;
};

// `command` is the command text less its six-character access code. The station-ID row reads
// `stationLabel` ("Station ID:" in KelmarTool, "Device ID:" in FenwitTool).
CommandDescription DescribeCommand(const std::string& command,
                                   const std::string& stationLabel = "Station ID:");

// The Parameters text with the passwords of a password setting masked ("Password:******, ...").
std::string MaskedParameters(const std::string& command, const CommandDescription& description);
