// The server run mode's names from the data service's device list and device types: each kind
// of channel at its place in the type's tables, only enabled channels, the first listing of a
// logger.
#include "client/charts/CentreNames.h"
#include "client/records/ClientGlobals.h"

#include <gtest/gtest.h>

namespace {

class CentreNames : public ::testing::Test {
protected:
    void SetUp() override {
        g_NetDeviceList = {DeviceInfo{"000123", "Pump", "T1"}, DeviceInfo{"000123", "Second entry", "T2"},
                           DeviceInfo{"", "No ID", "T1"}};
        DeviceTypeDef type;
        type.m_typeName = "T1";
        for (int n = 0; n < DeviceTypeDef::ChannelCount; ++n) {
            type.m_enable[static_cast<std::size_t>(n)] = 1;
            type.m_names[static_cast<std::size_t>(n)] = "name " + std::to_string(n);
        }
        type.m_enable[5] = 0;
        g_DeviceTypes = {{"T1", type}};
    }
    void TearDown() override {
        g_NetDeviceList.clear();
        g_DeviceTypes.clear();
    }
};

TEST_F(CentreNames, EachKindOfChannelAtItsPlace) {
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"A00", "name 0"},  {"A28", "name 28"}, {"P00", "name 29"}, {"P16", "name 45"},
                 {"K00", "name 46"}, {"K20", "name 66"}, {"O00", "name 75"}, {"O08", "name 83"},
                 {"K21", ""},        {"A29", ""},        {"P17", ""},        {"O09", ""},
                 {"A05", ""},        {"A3", ""},         {"U01", ""},        {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(GetCentreChannelName("000123", c.code), c.name) << c.code;
}

TEST_F(CentreNames, TheFirstListingOfALoggerDecides) {
    EXPECT_EQ(GetCentreDeviceName("000123"), "Pump");
    EXPECT_EQ(GetCentreDeviceName("000999"), "");
    EXPECT_EQ(GetCentreChannelName("000999", "A01"), "");
    // A logger without an ID is never a logger of the type.
    EXPECT_EQ(GetCentreChannelName("", "A01"), "");
    g_DeviceTypes.clear();
    EXPECT_EQ(GetCentreChannelName("000123", "A01"), "");
}

} // namespace
