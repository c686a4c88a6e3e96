// One reference picture per element kind: the element at its placed size on the dark page, side
// by side in its states.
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
