// The element files: each class's section written from its fields, read back by the loader
// into the same fields, and written again byte for byte; the key order and value forms of the
// four key sets; rewriting a section in place.
#include "HmiTestSupport.h"

#include "client/hmi/ElementFiles.h"
#include "client/hmi/ElementKinds.h"
#include "client/hmi/ElementText.h"

using namespace hmitest;

namespace {

// Tests start from known field values or known file bytes and compare whole files, so a change in
// key order, padding or line ends fails them. Fill supplies the values and Folder a separate
// directory for each set of files. Ids and list numbers come from global state, so the expected
// [10001] and LIST_INDEX=1 hold only while ResetHmiGlobals runs before each element is made. The
// round trip resets once more between writing and loading, so that the loaded ids must come from
// the file.
class ElementFiles : public HmiFixture {
protected:
    std::string Folder(const std::string& name) {
        const std::string folder = plat::JoinPath(m_folder, name);
        plat::CreateDirectory(folder);
        return folder;
    }
    // Fields away from every default, so a field the loader drops shows.
    static void Fill(CDrawElement& e) {
        e.m_deviceId = "A00042";
        // Index 1 is the first letter after the leading C. CLamp has an L there and is not CText,
        // so it gets A04.
        e.m_channel = e.ClassName()[1] == 'R' ? "O02" : std::string(e.ClassName()) == "CText" ? "P03" : "A04";
        e.m_channelEx = "A07";
        e.SetElementRect(plat::Rect(12, 34, 162, 244));
        // No two colours are alike, so two colour keys exchanged by the writer or the loader show
        // in the bytes or the fields.
        e.m_brightColor = plat::RGB(1, 2, 3);
        e.m_darkColor = plat::RGB(200, 100, 0);
        e.m_centreColor = plat::RGB(0, 128, 255);
        e.m_borderColor = plat::RGB(9, 99, 199);
        e.m_penColor = plat::RGB(255, 254, 253);
        e.m_textColor = plat::RGB(10, 20, 30);
        e.m_highAlarmColor = plat::RGB(40, 50, 60);
        e.m_lowAlarmColor = plat::RGB(70, 80, 90);
        e.m_normalColor = plat::RGB(100, 110, 120);
        e.m_maxLimit = 250.5;
        e.m_minLimit = -12.75;
        // 123456 and the minimum -12.75 both need six characters, so cutting a limit to five would
        // change them. The high limit also lies above the maximum, and the files must still carry
        // it as it is.
        e.m_highLimit = 123456.0;
        e.m_lowLimit = 0.125;
        e.m_maxLimitEx = 359.0;
        e.m_minLimitEx = 1.5;
        e.m_alarmType = 0;
        e.m_alarmSoundSeconds = 7;
    }
};

TEST_F(ElementFiles, EveryClassRoundTripsByteForByte) {
    // Loaded elements become children of this host. A Qt parent deletes the children it still has,
    // so the host is declared outside the loop and outlives each loaded list.
    TestPageHost host;
    for (int kind = 1; kind <= ElementKindCount; ++kind) {
        const ElementKind& info = *FindElementKind(kind);
        SCOPED_TRACE(info.className);
        // Every kind starts from an empty registry and so gets id 10001, which the ControlId check
        // below counts on.
        ResetHmiGlobals();
        const std::string first = Folder(std::string("first") + info.className);
        const std::string second = Folder(std::string("second") + info.className);
        std::unique_ptr<CDrawElement> written = CreateElementOfKind(kind);
        Fill(*written);
        // The largest the tracker lets the kind become comes back as it was.
        const plat::Rect largest(12, 34, 12 + info.maxWidth, 34 + info.maxHeight);
        // This has to follow Fill, which sets a 150 by 210 rectangle of its own.
        written->SetElementRect(largest);
        CIniFile ini;
        WriteElementSection(ini, first, *written);
        const std::string bytes = ReadBytes(ElementFilePath(first, info.className));
        // Without this, a writer and loader that both did nothing could pass the final comparison
        // with two empty files.
        ASSERT_FALSE(bytes.empty());

        // Frees the id and list the written element holds, so the loader can give the same ones to
        // the element it reads.
        ResetHmiGlobals();
        HmiElementList loaded;
        LoadHmiElements(ini, first, info.classIndex, &host, loaded);
        ASSERT_EQ(loaded.size(), 1u);
        CDrawElement& e = *loaded[0];
        EXPECT_EQ(e.m_elementId, written->m_elementId);
        EXPECT_EQ(e.m_listIndex, written->m_listIndex);
        EXPECT_EQ(e.m_deviceId, "A00042");
        EXPECT_EQ(e.m_channel, written->m_channel);
        EXPECT_EQ(e.ElementRect(), largest);
        EXPECT_EQ(e.ControlId(), 10001);
        EXPECT_EQ(e.parentWidget(), &host);
        // The loader must leave the loading state when it is done. While that state lasts, new
        // elements are given no id.
        EXPECT_FALSE(HmiPageLoading);
        // Only these two key sets store limits and a text colour; for the other kinds the loaded
        // fields have nothing to match.
        if (info.keySet == ElementKeySet::Analog || info.keySet == ElementKeySet::Wind) {
            EXPECT_EQ(e.m_highLimit, 123456.0) << "a limit is never cut when stored";
            EXPECT_EQ(e.m_minLimit, -12.75);
            EXPECT_EQ(e.m_textColor, plat::RGB(10, 20, 30));
        }
        if (info.keySet == ElementKeySet::Wind) {
            EXPECT_EQ(e.m_channelEx, "A07");
            EXPECT_EQ(e.m_maxLimitEx, 359.0);
            EXPECT_EQ(e.m_minLimitEx, 1.5);
        }
        // The second folder is new, so its bytes come from the loaded element alone. Writing over
        // the first file would update the section in place and could hide a key that was lost.
        WriteElementSection(ini, second, e);
        EXPECT_EQ(ReadBytes(ElementFilePath(second, info.className)), bytes);
    }
}

// The four key sets in their order and value forms, as the loader reads them by position.
TEST_F(ElementFiles, KeySetsInTheirOrderAndForms) {
    // One folder serves all four rows because every class has a file of its own.
    const std::string folder = Folder("sets");
    // The same m_alarmSoundSeconds of 7 is ENABLE_ALARM before LIST_INDEX for kind 2 and
    // ENABLE_SOUND after it for kinds 8 and 9. Limits differ in form too: 1.5 is padded to 1.500,
    // while -12.75 is written whole.
    const struct {
        int kind;
        const char* expected;
    } cases[] = {
        {2,
         "[10001]\r\nDevice_ID=A00042\r\nDigital_Channel=A04\r\nStart_X=12\r\nStart_Y=34\r\nEnd_X=162\r\n"
         "End_Y=244\r\nBright_Color=001002003\r\nDark_Color=200100000\r\nALARM_TYPE=0\r\nENABLE_ALARM=7\r\n"
         "LIST_INDEX=1\r\n"},
        {1, "[10001]\r\nDevice_ID=A00042\r\nPulse_Channel=P03\r\nStart_X=12\r\nStart_Y=34\r\nEnd_X=162\r\n"
            "End_Y=244\r\nCentre_Color=000128255\r\nBorder_Color=009099199\r\nPen_Color=255254253\r\n"
            "LIST_INDEX=1\r\n"},
        {8, "[10001]\r\nDevice_ID=A00042\r\nAnalog_Channel=A04\r\nStart_X=12\r\nStart_Y=34\r\nEnd_X=162\r\n"
            "End_Y=244\r\nMax_Limit=250.5\r\nMin_Limit=-12.75\r\nHigh_Limit=123456\r\nLow_Limit=0.125\r\n"
            "H-Alarm_Color=040050060\r\nL-Alarm_Color=070080090\r\nNomal_Color=100110120\r\n"
            "Text_Color=010020030\r\nLIST_INDEX=1\r\nENABLE_SOUND=7\r\n"},
        {9, "[10001]\r\nDevice_ID=A00042\r\nAnalog_Channel=A04\r\nAnalog_ChannelEx=A07\r\nStart_X=12\r\n"
            "Start_Y=34\r\nEnd_X=162\r\nEnd_Y=244\r\nMax_Limit=250.5\r\nMin_Limit=-12.75\r\nHigh_Limit="
            "123456\r\n"
            "Low_Limit=0.125\r\nMax_LimitE=359.0\r\nMin_LimitE=1.500\r\nH-Alarm_Color=040050060\r\n"
            "L-Alarm_Color=070080090\r\nNomal_Color=100110120\r\nText_Color=010020030\r\nLIST_INDEX=1\r\n"
            "ENABLE_SOUND=7\r\n"},
    };
    for (const auto& c : cases) {
        ResetHmiGlobals();
        std::unique_ptr<CDrawElement> e = CreateElementOfKind(c.kind);
        Fill(*e);
        // Set again so that the expected texts do not hang on the choice Fill makes from the class
        // name.
        e->m_channel = c.kind == 1 ? "P03" : "A04";
        CIniFile ini;
        WriteElementSection(ini, folder, *e);
        EXPECT_EQ(ReadBytes(ElementFilePath(folder, e->ClassName())), c.expected) << e->ClassName();
    }
}

// A limit that five characters hold is stored in the five-character form of the files the
// program has always written; one they do not hold is stored whole rather than changed.
TEST(LimitText, FiveCharactersWhenTheyHoldTheValue) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{120.0, "120.0"},   {20.0, "20.00"},     {0.0, "0.000"}, {-12.7, "-12.7"},
                 {99999.0, "99999"}, {-9999, "-9999"},    {0.5, "0.500"}, {1234.5, "1234.5"},
                 {-12.75, "-12.75"}, {123456.0, "123456"}};
    for (const auto& c : cases) {
        EXPECT_EQ(LimitText(c.value), c.text) << c.value;
        // The number read back must equal the original exactly. Cut to five characters, -12.75
        // would be -12.7 and come back changed, so it is stored with six.
        EXPECT_EQ(ElementNumber(LimitText(c.value)), c.value);
    }
    // Every component is padded to three digits, which lets the reader split the text by position:
    // 000, 128, 255.
    EXPECT_EQ(ColourText(plat::RGB(0, 128, 255)), "000128255");
    EXPECT_EQ(ParseColourText("051107225"), plat::RGB(51, 107, 225));
}

TEST_F(ElementFiles, RewritingKeepsLinesInPlaceAndAppendsAMissingKey) {
    const std::string folder = Folder("rewrite");
    const std::string path = ElementFilePath(folder, "CLamp");
    // A section with a line of its own after the keys, between two others.
    WriteBytes(
        path,
        "[10005]\r\nDevice_ID=X\r\n\r\n[10001]\r\nDevice_ID=OLD\r\nDigital_Channel=D01\r\nStart_X=1\r\n"
        "Start_Y=2\r\nEnd_X=36\r\nEnd_Y=37\r\nBright_Color=000255000\r\nDark_Color=000064000\r\n"
        "ALARM_TYPE=1\r\nENABLE_ALARM=20\r\nLIST_INDEX=1\r\nNote=kept\r\n\r\n[10009]\r\nDevice_ID=Y\r\n");
    std::unique_ptr<CDrawElement> lamp = CreateElementOfKind(2);
    // The section to rewrite is found by this id. With another id the comparisons below would say
    // nothing about rewriting.
    ASSERT_EQ(lamp->m_elementId, "10001");
    lamp->m_deviceId = "NEW";
    lamp->m_channel = "D02";
    lamp->SetElementRect(plat::Rect(5, 6, 40, 41));
    CIniFile ini;
    WriteElementSection(ini, folder, *lamp);
    // Only the section of 10001 changes. The sections around it, the blank lines and the Note
    // line, which is no key of the writer's, keep their bytes and places.
    EXPECT_EQ(
        ReadBytes(path),
        "[10005]\r\nDevice_ID=X\r\n\r\n[10001]\r\nDevice_ID=NEW\r\nDigital_Channel=D02\r\nStart_X=5\r\n"
        "Start_Y=6\r\nEnd_X=40\r\nEnd_Y=41\r\nBright_Color=000255000\r\nDark_Color=000064000\r\n"
        "ALARM_TYPE=1\r\nENABLE_ALARM=20\r\nLIST_INDEX=1\r\nNote=kept\r\n\r\n[10009]\r\nDevice_ID=Y\r\n");

    // A key taken out by hand comes back at the end of the section.
    WriteBytes(path, "[10001]\r\nDevice_ID=OLD\r\nStart_X=1\r\nStart_Y=2\r\nEnd_X=36\r\nEnd_Y=37\r\n"
                     "Bright_Color=000255000\r\nDark_Color=000064000\r\nALARM_TYPE=1\r\nENABLE_ALARM=20\r\n"
                     "LIST_INDEX=1\r\n");
    // The file was replaced since the first write through this same ini object, so the result has
    // to build on the bytes now on disk and not on what was written earlier.
    WriteElementSection(ini, folder, *lamp);
    EXPECT_EQ(ReadBytes(path),
              "[10001]\r\nDevice_ID=NEW\r\nStart_X=5\r\nStart_Y=6\r\nEnd_X=40\r\nEnd_Y=41\r\n"
              "Bright_Color=000255000\r\nDark_Color=000064000\r\nALARM_TYPE=1\r\nENABLE_ALARM=20\r\n"
              "LIST_INDEX=1\r\nDigital_Channel=D02\r\n");
}

} // namespace
