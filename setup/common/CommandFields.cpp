#include "setup/common/CommandFields.h"

bool FitsCommandField(const std::string& value) {
    return value.find_first_of("#,;\r\n") == std::string::npos;
}

std::string CommandFieldRefusal(const std::string& field) {
    return field + " may not hold \"#\", \",\" or \";\".";
}
