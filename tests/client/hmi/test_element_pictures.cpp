// One reference picture per element kind: the element at its placed size on the dark page,
// side by side at a reading between its alarm limits, below the low limit and above the high
// limit, with the alarm state the intake gives it (limits 0 to 120, low 20, high 100).
#include "HmiTestSupport.h"

#include "client/hmi/ElementKinds.h"
#include "client/hmi/ElementText.h"

#include <cmath>
#include <cstdio>

using namespace hmitest;

namespace {

class ElementPictures : public HmiFixture {
public:
    struct Reading {
        std::string value;
        std::string second; // wind direction
        int alarmState;
    };

protected:
    // The kind's element three times, each fed `points` readings leading to its reading.
    QImage Render(int kind, const std::vector<Reading>& readings, int points) {
        const ElementKind& info = *FindElementKind(kind);
        const int gap = 16;
        TestPageHost host;
        host.resize(static_cast<int>(readings.size()) * (info.width + gap) + gap, info.height + 2 * gap);
        std::vector<std::unique_ptr<CDrawElement>> elements;
        int x = gap;
        for (const Reading& r : readings) {
            std::unique_ptr<CDrawElement> e = CreateElementOfKind(kind);
            e->m_deviceId = "000123";
            e->SetElementRect(plat::Rect(x, gap, x + info.width, gap + info.height));
            LiveDataList& list = LiveDataHistory[static_cast<std::size_t>(e->m_listIndex)];
            const double target = ElementNumber(r.value);
            for (int i = 0; i < points - 1; ++i) {
                // A wave that ends at the reading.
                const double v = target + 25.0 * std::sin(i * 0.45) * (points - 1 - i) / points;
                char time[16];
                std::snprintf(time, sizeof time, "10:%02d:%02d", i / 60, i % 60);
                list.push_back(Point(FormatElementValue(v), time, "05-03-2024", r.second));
            }
            list.push_back(Point(r.value, "10:59:59", "05-03-2024", r.second));
            e->m_alarmState = r.alarmState;
            e->m_lampState = r.alarmState;
            e->CreateElementWindow(&host, info.windowText);
            e->UpdateFromChannel(e->m_listIndex);
            elements.push_back(std::move(e));
            x += info.width + gap;
        }
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        return host.grab().toImage();
    }
};

const std::vector<ElementPictures::Reading> AnalogReadings = {{"60", "", 0}, {"10", "", 2}, {"110", "", 1}};

TEST_F(ElementPictures, AnalogKinds) {
    const struct {
        int kind;
        const char* name;
        int points;
    } kinds[] = {{3, "rainbow_fan", 1},    {4, "pie", 1},          {5, "bar_chart", 39}, {6, "curve", 40},
                 {7, "area", 39},          {8, "colour_scale", 1}, {10, "meter", 1},     {11, "compass", 1},
                 {12, "graduated_bar", 1}, {13, "thermometer", 1}, {14, "tube_gauge", 1}};
    for (const auto& k : kinds) {
        ResetHmiGlobals();
        EXPECT_TRUE(
            MatchesReference(Render(k.kind, AnalogReadings, k.points), std::string("element_") + k.name));
    }
}

// The wind element: speed 60 towards the east, 10 towards the south-south-west, and 110 (at or
// above the speed alarm limit) towards the north-west.
TEST_F(ElementPictures, Wind) {
    EXPECT_TRUE(MatchesReference(Render(9, {{"60", "90", 0}, {"10", "200", 0}, {"110", "315", 1}}, 1),
                                 "element_wind"));
}

// The compass shows a bearing: north-east, south and west.
TEST_F(ElementPictures, CompassBearings) {
    EXPECT_TRUE(MatchesReference(Render(11, {{"45", "", 0}, {"180", "", 0}, {"270", "", 0}}, 1),
                                 "element_compass_bearings"));
}

// The lamps in their states: no data, normal, alarm, acknowledged (a relay lamp draws nothing
// in the last).
TEST_F(ElementPictures, Lamps) {
    const std::vector<Reading> states = {{"", "", 0}, {"", "", 1}, {"", "", 2}, {"", "", 3}};
    const struct {
        int kind;
        const char* name;
    } kinds[] = {{2, "lamp"}, {15, "flat_lamp"}, {16, "power_button"}, {17, "rocker_switch"}};
    for (const auto& k : kinds) {
        ResetHmiGlobals();
        EXPECT_TRUE(MatchesReference(Render(k.kind, states, 1), std::string("element_") + k.name));
    }
}

// The text element with its newest pulse count, and "data error" as it stands.
TEST_F(ElementPictures, Text) {
    EXPECT_TRUE(MatchesReference(Render(1, {{"4711", "", 0}, {"data error", "", 0}}, 1), "element_text"));
}

} // namespace
