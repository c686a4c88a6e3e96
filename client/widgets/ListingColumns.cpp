/*
 * Builds each title list on its first call, in a function-local static, and returns a reference to
 * that same vector afterwards. The order is part of the result: fixed titles come first, then the
 * numbered runs group by group, and the server list ends with the three AC titles.
 */
#include "client/widgets/ListingColumns.h"

#include <cstdio>
#include <utility>

namespace {

// Both ends are included and numbers are padded to two digits: "A", 1, 11 gives A01 to A11. A last
// below first gives an empty list.
std::vector<std::string> NumberedColumns(const char* letter, int first, int last) {
    std::vector<std::string> names;
    char buf[24];
    for (int n = first; n <= last; ++n) {
        std::snprintf(buf, sizeof buf, "%s%02d", letter, n);
        names.emplace_back(buf);
    }
    return names;
}

} // namespace

const std::vector<std::string>& DirectListingColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c = {"Header", "Client Code", "Device ID", "Device Name", "Upload Time"};
        // Runs start at 1 here but at 0 in the server list, so a last of 11 means 11 titles here
        // and 12 there.
        for (const auto& [letter, last] : {std::pair{"A", 11}, {"P", 8}, {"D", 11}, {"O", 4}})
            for (std::string& name : NumberedColumns(letter, 1, last))
                c.push_back(std::move(name));
        return c;
    }();
    return columns;
}

const std::vector<std::string>& ServerListingColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c = {"Header",      "Client Code", "Device ID",   "Device Name",
                                      "Device Type", "Voltage",     "Upload Time", "Arrival Time"};
        for (const auto& [letter, last] : {std::pair{"A", 14}, {"P", 6}, {"K", 16}, {"O", 4}})
            for (std::string& name : NumberedColumns(letter, 0, last))
                c.push_back(std::move(name));
        for (const char* ac : {"AC1", "AC2", "AC3"})
            c.emplace_back(ac);
        return c;
    }();
    return columns;
}
