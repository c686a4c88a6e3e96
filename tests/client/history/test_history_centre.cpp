// Server run mode's history query text: one values request for the profile's loggers, whose
// field mask selects the six record fields and the channels the profile shows.
#include "client/history/CHistoryDataDlg.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The mask with the six fields and these positions of the 84 channels set.
std::string Mask(std::initializer_list<int> channels) {
    std::string mask = std::string(6, '1') + std::string(84, '0');
    for (int c : channels)
        mask[static_cast<std::size_t>(6 + c)] = '1';
    return mask;
}

TEST(HistoryCentreQuery, TheMaskSelectsTheChannelsShown) {
    const struct {
        std::vector<std::string> codes;
        std::string mask;
    } cases[] = {
        {{}, Mask({})},
        {{"A00", "A28"}, Mask({0, 28})},
        {{"P00", "P16", "K00", "K28", "O00", "O08"}, Mask({29, 45, 46, 74, 75, 83})},
        // Channels the records form cannot carry, and texts that are no channel, select nothing.
        {{"U01", "A29", "P17", "K29", "O09", "A1", "", "NULL", "Axy", "A011"}, Mask({})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CHistoryDataDlg::CentreFieldMask(c.codes), c.mask);
        EXPECT_EQ(CHistoryDataDlg::CentreFieldMask(c.codes).size(), 90u);
    }
}

TEST(HistoryCentreQuery, OneRequestNamesEveryLogger) {
    EXPECT_EQ(CHistoryDataDlg::CentreValuesText({"100001", "100002"}, {"A01"}, "20260301000000",
                                                "20260308000000", 0),
              "02031:100001|100002," + Mask({1}) + ",20260301000000,20260308000000");
    EXPECT_EQ(CHistoryDataDlg::CentreValuesText({"7"}, {}, "a", "b", 1), "12031:7," + Mask({}) + ",a,b");
    // Texts in a profile's files that hold the request's separators name no logger.
    EXPECT_EQ(CHistoryDataDlg::CentreValuesText({"1,0", "100001", "2|3", "4$"}, {}, "a", "b", 0),
              "02031:100001," + Mask({}) + ",a,b");
}

} // namespace
