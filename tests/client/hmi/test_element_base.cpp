// What every element shares: ids and history lists from the registry, the value format, the
// font deltas by area, and the conversions of stored texts.
#include "HmiTestSupport.h"

#include "client/hmi/ElementGeometry.h"
#include "client/hmi/ElementKinds.h"
#include "client/hmi/ElementText.h"

#include <cmath>
#include <limits>

using namespace hmitest;

namespace {

class ElementBase : public HmiFixture {};

TEST_F(ElementBase, IdsFromTenThousandOneAndFreedIdsReused) {
    std::vector<std::unique_ptr<CDrawElement>> elements;
    for (int i = 0; i < 3; ++i)
        elements.push_back(CreateElementOfKind(1));
    EXPECT_EQ(elements[0]->m_elementId, "10001");
    EXPECT_EQ(elements[0]->m_listIndex, 1);
    EXPECT_EQ(elements[1]->m_elementId, "10002");
    EXPECT_EQ(elements[1]->m_listIndex, 2);
    UnregisterHmiElement("10002", 2);
    std::unique_ptr<CDrawElement> next = CreateElementOfKind(8);
    EXPECT_EQ(next->m_elementId, "10002");
    EXPECT_EQ(next->m_listIndex, 2);
}

TEST_F(ElementBase, AnElementMadeWhileLoadingTakesNoId) {
    HmiPageLoadingScope loading;
    std::unique_ptr<CDrawElement> e = CreateElementOfKind(2);
    EXPECT_TRUE(e->m_elementId.empty());
    EXPECT_TRUE(HmiElementIds.empty());
}

// The 300th element would have had list 300, one past the store; it gets a free list, and an
// element beyond every list is refused.
TEST_F(ElementBase, ListIndexesNeverLeaveTheStore) {
    std::vector<std::unique_ptr<CDrawElement>> elements;
    for (int i = 0; i < 299; ++i)
        elements.push_back(CreateElementOfKind(2));
    EXPECT_EQ(elements.back()->m_elementId, "10299");
    std::unique_ptr<CDrawElement> e300 = CreateElementOfKind(2);
    EXPECT_EQ(e300->m_elementId, "10300");
    EXPECT_EQ(e300->m_listIndex, 0);
    std::unique_ptr<CDrawElement> refused = CreateElementOfKind(2);
    EXPECT_TRUE(refused->m_elementId.empty());
    EXPECT_EQ(HmiElementIds.size(), 300u);
}

TEST_F(ElementBase, ClearingAHistoryListOutsideTheStoreTouchesNothing) {
    LiveDataHistory[0].push_back(Point("1", "10:00:00"));
    ClearElementHistory(300);
    ClearElementHistory(-1);
    EXPECT_EQ(LiveDataHistory[0].size(), 1u);
    ClearElementHistory(0);
    EXPECT_TRUE(LiveDataHistory[0].empty());
}

TEST(ElementValue, FormatCutsToFiveCharacters) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{1.5, "1.500"},       {12.3456, "12.34"},  {123.456, "123.4"}, {1234.567, "1234"},
                 {12345.678, "12345"}, {123456.0, "12345"}, {-1.5, "-1.50"},    {0.0, "0.000"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatElementValue(c.value), c.text) << c.value;
}

TEST(ElementValue, MagnitudeFormatOfTheDialogs) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{5, "5.000"},  {42, "42.00"},  {123, "123.0"}, {2500, "2500"},
                 {-5, "-5.00"}, {-42, "-42.0"}, {-420, "-420"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatValueByMagnitude(c.value), c.text) << c.value;
}

// Stored texts are read as atoi and atof read them, except that nothing but a plain decimal
// number becomes a value a drawing divides or casts with.
TEST(ElementValue, StoredTextsReadAsPlainNumbers) {
    EXPECT_EQ(ElementInt("12a"), 12);
    EXPECT_EQ(ElementInt("  -7"), -7);
    EXPECT_EQ(ElementInt("abc"), 0);
    EXPECT_EQ(ElementInt("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(ElementNumber("1234."), 1234.0);
    EXPECT_EQ(ElementNumber("-12.7x"), -12.7);
    EXPECT_EQ(ElementNumber("1e3"), 1000.0);
    EXPECT_EQ(ElementNumber("12e"), 12.0);
    for (const char* text : {"nan", "inf", "-infinity", "0x10", "", "data error"})
        EXPECT_EQ(ElementNumber(text), 0.0) << text;
    EXPECT_EQ(ElementNumber("1e999"), std::numeric_limits<double>::max());
    EXPECT_EQ(TruncToInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
}

// A limit or reading far off its scale lands far off the element, with room left for the flag
// and marker sizes the elements add to it (a limit of 1e300 once overflowed there).
TEST(ElementValue, DrawingPositionsStayWithinThePixelRange) {
    const struct {
        double value;
        int cut, rounded;
    } cases[] = {
        {12.5, 12, 13},
        {-12.5, -12, -13},
        {1e300, PixelRange, PixelRange},
        {-1e300, -PixelRange, -PixelRange},
        {std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PixelOf(c.value), c.cut) << c.value;
        EXPECT_EQ(RoundedPixelOf(c.value), c.rounded) << c.value;
    }
    BarLayout bar = VerticalBarLayout(plat::Rect(0, 0, 150, 210));
    EXPECT_EQ(PixelOf(BarY(bar, 1e300, 0, 120)), -PixelRange);
}

TEST(ElementFonts, DeltasByArea) {
    const struct {
        long long area;
        int font, primary;
    } cases[] = {{5001, -3, -10}, {31500, -1, -6},  {35000, -1, -6}, {120000, 0, 0},
                 {120300, 4, 4},  {700000, 12, 12}, {700001, 13, 13}};
    for (const auto& c : cases) {
        int font = 99, primary = 99;
        EXPECT_TRUE(ElementFontDeltas(c.area, font, primary));
        EXPECT_EQ(font, c.font) << c.area;
        EXPECT_EQ(primary, c.primary) << c.area;
    }
    int font = 5, primary = 6;
    EXPECT_FALSE(ElementFontDeltas(4900, font, primary));
    EXPECT_EQ(font, 5);
    EXPECT_EQ(primary, 6);
}

// The names refreshed by the live view are kept by the classes that show them only.
TEST_F(ElementBase, DisplayNamesKeptWhereTheyAreShown) {
    for (int kind = 1; kind <= ElementKindCount; ++kind) {
        std::unique_ptr<CDrawElement> e = CreateElementOfKind(kind);
        e->SetDisplayNames("Boiler", "Flow");
        const std::string cls = e->ClassName();
        const bool ignores =
            cls == "CMeter" || cls == "CTemperatureEx" || cls == "CWind" || cls == "CWindDirection";
        EXPECT_EQ(e->m_deviceName, ignores ? "NULL" : "Boiler") << cls;
        EXPECT_EQ(e->GetTipText(5, 5), "") << cls;
    }
}

} // namespace
