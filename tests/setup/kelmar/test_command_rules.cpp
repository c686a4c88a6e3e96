// Which sent texts are remembered and how both logs show texts: a table each.
#include "setup/common/CSetupCodes.h"
#include "setup/kelmar/KelmarCommands.h"

#include <gtest/gtest.h>

namespace {
// Pins down the text rules for commands and replies without any window or logger: which commands
// are remembered, how sent and received texts appear in the logs, how result codes read, and which
// ids are sent raw. The first three are parameterised tests, where a row of the table is one case
// and a new rule needs just a new row. The rest are short plain tests that loop over codes or ids.
struct RememberCase {
    int id;
    const char* text;
    bool remembered;
};

class Remember : public ::testing::TestWithParam<RememberCase> {};

TEST_P(Remember, ByIdAndWord) {
    EXPECT_EQ(IsRememberedCommand(GetParam().id, GetParam().text), GetParam().remembered);
}

// Several rows sit on either side of a limit: 12057 is remembered and 12058 is not, 6017 is not
// and 6022 is. The row for 10011 shows that a setting text such as SA:1 is not enough by itself;
// the id counts too.
INSTANTIATE_TEST_SUITE_P(
    Table, Remember,
    ::testing::Values(
        RememberCase{11003, "QWBTRF#PS:471302,520617#", true},
        RememberCase{11004, "QWBTRF#TM:2501011200#", true}, RememberCase{15031, "QWBTRF#O1:1#", true},
        RememberCase{10012, "HKLNVE#STATUS#", false}, RememberCase{10004, "HKLNVE#CHEACK3#", false},
        RememberCase{10015, "HKLNVE#REDEEM250101000010#", false}, RememberCase{10001, "HKLNVE#VAR#", false},
        RememberCase{19100, "HKLNVE#EMS:00#", false}, RememberCase{10013, "QWBTRF#RESET#", false},
        RememberCase{10020, "QWBTRF#DC:1#", false}, RememberCase{6000, "#TORTU#", false},
        RememberCase{6017, "AT+WSSSID=home\r\n", false},
        RememberCase{6022, "AT+X\r\n", true}, // 6022 is not excluded
        RememberCase{6036, "QWBTRF#RSTWIF#\r\n", false}, RememberCase{10011, "QWBTRF#SA:1#", false},
        RememberCase{12058, "QWBTRF#AIN9:1,2,3#", false}, RememberCase{12057, "QWBTRF#AIN8:1,2,3#", true}));

struct SentCase {
    const char* text;
    bool logged;
    // Compared only when the text is logged; rows that are not logged carry "" as a filler.
    const char* shown;
};

class SentLog : public ::testing::TestWithParam<SentCase> {};

TEST_P(SentLog, AccessCodesOffSecretsOut) {
    std::string shown;
    // ASSERT ends the case on a wrong verdict, before a shown text that may never have been filled
    // in is compared.
    ASSERT_EQ(SentLogText(GetParam().text, shown), GetParam().logged);
    if (GetParam().logged) {
        EXPECT_EQ(shown, GetParam().shown);
    }
}

// "HKLNVE#STATUS#" loses its access code and becomes "#STATUS#". The command that sets passwords
// is left out altogether, while in the key command just the third field is starred and the line
// end stays.
INSTANTIATE_TEST_SUITE_P(Table, SentLog,
                         ::testing::Values(SentCase{"HKLNVE#STATUS#", true, "#STATUS#"},
                                           SentCase{"QWBTRF#TM:2501011200#", true, "#TM:2501011200#"},
                                           SentCase{"QWBTRF#PS:471302,520617#", false, ""},
                                           SentCase{"123456#STATUS#", true,
                                                    "123456#STATUS#"}, // a stored password is not a code
                                           SentCase{"#TORTU#", true, "#TORTU#"},
                                           SentCase{"AT+WSKEY=WPA2PSK,AES,secret12\r\n", true,
                                                    "AT+WSKEY=WPA2PSK,AES,********\r\n"},
                                           SentCase{"AT+WSSSID=home\r\n", true, "AT+WSSSID=home\r\n"}));

struct RecvCase {
    int id;
    const char* reply;
    const char* shown;
};

class RecvLog : public ::testing::TestWithParam<RecvCase> {};

TEST_P(RecvLog, SecretsMasked) {
    EXPECT_EQ(ReceivedLogText(GetParam().reply, GetParam().id), GetParam().shown);
}

// A bare "+ok=" reply does not say what it answers, so the id is passed along: under 6018 the key
// is masked, under 6016 "home" is shown as it is. In the group 1 reply the station ID stays
// readable and the two PS fields are starred.
INSTANTIATE_TEST_SUITE_P(
    Table, RecvLog,
    ::testing::Values(RecvCase{10000, "#STC1:123456;DC:1;TM:2501011200;PS:471302,520617;#",
                               "#STC1:123456;DC:1;TM:2501011200;PS:******,******;#"},
                      RecvCase{10004, "#STC3:123456;DPS1:01;#", "#STC3:123456;DPS1:01;#"},
                      RecvCase{6018, "+ok=WPA2PSK,AES,secret12\r\n\r\n", "+ok=WPA2PSK,AES,********\r\n\r\n"},
                      RecvCase{6019, "AT+WSKEY=WPA2PSK,AES,secret12\r\n+ok\r\n\r\n",
                               "AT+WSKEY=WPA2PSK,AES,********\r\n+ok\r\n\r\n"},
                      RecvCase{6016, "+ok=home\r\n\r\n", "+ok=home\r\n\r\n"},
                      RecvCase{11004, "#STS:123456,Set success!#", "#STS:123456,Set success!#"}));

TEST(ResultLine, TextsByCode) {
    // The space at the end of "Command Fail " is part of the expected text.
    const std::pair<int, const char*> table[] = {{RESULT_SUCCESS, "Command Success"},
                                                 {RESULT_FAIL, "Command Fail "},
                                                 {RESULT_TIME_OUT, "Command Time Out"},
                                                 {RESULT_PASSWORD, "Password Error"},
                                                 {RESULT_COMMUNICATION, "Communication Error"},
                                                 {RESULT_DATA, "Data Error"},
                                                 {RESULT_SIM, "SIM Error"}};
    for (const auto& [code, text] : table)
        EXPECT_EQ(ResultText(code, 11004), text);
    // For 10014 a failure reads as progress unless the third argument is false, so a caller must
    // pass false once the run is over.
    EXPECT_EQ(ResultText(RESULT_FAIL, 10014), "Command Progress...");
    EXPECT_EQ(ResultText(RESULT_FAIL, 10014, false), "Command Fail ") << "the run ended there";
}

TEST(RawSend, OnlyLinkModuleAndFirstEnquiryIds) {
    // The ids lie next to the exceptions below: 6021 and 6023 are raw but 6022 between them is
    // not, and 6035 is raw but 6036 is not.
    for (int id : {6000, 6001, 6009, 6021, 6023, 6035, 10000})
        EXPECT_TRUE(IsRawSendId(id)) << id;
    for (int id : {6022, 6036, 10002, 11004})
        EXPECT_FALSE(IsRawSendId(id)) << id;
}
} // namespace
