/*
 * Checks texts for characters that would break the command framing and words the matching
 * refusals.
 */
#include "setup/common/CommandFields.h"

bool FitsCommandField(const std::string& value) {
    return value.find_first_of("#,;\r\n") == std::string::npos;
}

std::string CommandFieldRefusal(const std::string& field) {
    return field + " may not hold \"#\", \",\" or \";\".";
}

// "a,b" passes alone but not with amongOthers; "a;b" passes both ways.
bool FitsModuleText(const std::string& value, bool amongOthers) {
    return value.find_first_of(amongOthers ? "#,\r\n" : "#\r\n") == std::string::npos;
}

std::string ModuleTextRefusal(const std::string& field, bool amongOthers) {
    return field +
           (amongOthers ? " may not hold \"#\", \",\" or a line end." : " may not hold \"#\" or a line end.");
}
