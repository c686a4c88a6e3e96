// The data service's request reader: where a request ends in the bytes of a connection, which
// texts are which request, and which are refused as an unknown command or a bad value.
#include "centre/service/CentreRequest.h"

#include <gtest/gtest.h>

namespace {

using centre::Arrival;
using centre::CentreRequest;
using centre::ParseCentreRequest;
using centre::RequestArrival;
using centre::RequestFault;
using centre::RequestKind;

// The runs add up to 6+15+14+7+10+17+12+5+4 = 90 characters, the length at which the cases below
// see a mask accepted. Changing one run means changing another by as much, or the good cases turn
// into BadValue. The mix of ones and zeros lets the field test notice a mask that comes back
// altered. It has to stand above kRange, which is built from it: globals of one file are
// initialised in the order they are written.
const std::string kMask = std::string(6, '1') + std::string(15, '1') + std::string(14, '0') +
                          std::string(7, '1') + std::string(10, '0') + std::string(17, '1') +
                          std::string(12, '0') + std::string(5, '1') + std::string(4, '0');
// A mask with nothing set is still well formed: the two count cases send it and expect no fault.
const std::string kZeros(90, '0');

// The label becomes part of the test's name, so it may hold only letters, digits and underscores
// and must not repeat within the suite. The length is compared only for Complete; the 0 in the
// other rows is a filler.
struct ArrivalCase {
    const char* label;
    std::string bytes;
    Arrival arrival;
    std::size_t length;
};

class Arrivals : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(Arrivals, EndAtTheSecondDollar) {
    std::size_t length = 0;
    // The length is an output: the number of bytes up to and including the second dollar. For
    // "T517T20$0$" that is 7 for the stem and command, then "$", "0" and "$", which makes 10.
    EXPECT_EQ(RequestArrival(GetParam().bytes, length), GetParam().arrival);
    if (GetParam().arrival == Arrival::Complete) {
        EXPECT_EQ(length, GetParam().length);
    }
}

// A start that still agrees with the stem "T517T" is Incomplete, however short, so "" and "T51"
// wait for more bytes. The first byte that departs from it settles the matter: "G" is refused at
// once, and "T517X20$0$" is refused although it has both its dollars. With two requests in one
// buffer the length is still 10, which leaves the second request for the next call.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Arrivals,
    ::testing::Values(ArrivalCase{"nothing_yet", "", Arrival::Incomplete, 0},
                      ArrivalCase{"stem_in_part", "T51", Arrival::Incomplete, 0},
                      ArrivalCase{"one_dollar", "T517T20$0", Arrival::Incomplete, 0},
                      ArrivalCase{"whole", "T517T20$0$", Arrival::Complete, 10},
                      ArrivalCase{"more_after_it", "T517T20$0$T517T02$0$", Arrival::Complete, 10},
                      ArrivalCase{"wrong_first_byte", "G", Arrival::NotARequest, 0},
                      ArrivalCase{"http", "GET / HTTP/1.1\r\n", Arrival::NotARequest, 0},
                      ArrivalCase{"stem_broken_late", "T517X20$0$", Arrival::NotARequest, 0},
                      // A "$" inside the stem does not count towards the two.
                      ArrivalCase{"dollar_in_stem", "T$17T", Arrival::NotARequest, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Refused rows give {} as their kind; it is never compared.
struct ParseCase {
    const char* label;
    std::string text;
    RequestFault fault;
    RequestKind kind; // when fault is None
};

class Requests : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Requests, AreReadOrRefused) {
    CentreRequest request;
    // The text is printed on a failure, since the label alone does not show which bytes were read.
    EXPECT_EQ(ParseCentreRequest(GetParam().text, request), GetParam().fault) << GetParam().text;
    if (GetParam().fault == RequestFault::None) {
        EXPECT_EQ(request.kind, GetParam().kind);
    }
}

// A good body of four fields: logger, mask, start and end. Rows that put it behind a wrong code
// can therefore fail for the code alone, and "five_fields" spoils it just by adding ",x".
const std::string kRange = "000123," + kMask + ",20240506000000,20240507000000";

// In a code such as 02001 the first digit is the protocol, where 0 and 1 are taken and 2 is a
// BadValue, and the other four choose the request. 2001 belongs under command 01, while 2011, 2021
// and 2031 belong under 21; a code under the other command is unknown, even with a good body. An
// empty list of loggers is fine for 2021, where it asks for all, but not for 2001, which takes
// exactly one. Start and end may be equal, but the start may not be later.
INSTANTIATE_TEST_SUITE_P(
    Texts, Requests,
    ::testing::Values(
        // What Corvane's client and pages send.
        ParseCase{"log_in", "T517T00$00:operator,secret$", RequestFault::None, RequestKind::LogIn},
        ParseCase{"log_out", "T517T00$01:operator,secret$", RequestFault::None, RequestKind::LogOut},
        ParseCase{"version", "T517T20$0$", RequestFault::None, RequestKind::Version},
        ParseCase{"device_list", "T517T02$0$", RequestFault::None, RequestKind::DeviceList},
        ParseCase{"type", "T517T03$1:Kelmar$", RequestFault::None, RequestKind::TypeDefinition},
        ParseCase{"records", "T517T01$02001:" + kRange + "$", RequestFault::None, RequestKind::Records},
        ParseCase{"count", "T517T21$02011:000123," + kZeros + ",20240506000000,20240507000000$",
                  RequestFault::None, RequestKind::Count},
        ParseCase{"count_sms", "T517T21$12011:000123," + kZeros + ",20240506000000,20240507000000$",
                  RequestFault::None, RequestKind::Count},
        ParseCase{"latest_all", "T517T21$02021:$", RequestFault::None, RequestKind::Latest},
        ParseCase{"latest_two", "T517T21$02021:000123|000124$", RequestFault::None, RequestKind::Latest},
        ParseCase{"history", "T517T21$02031:000123|000124," + kMask + ",20240506000000,20240507000000$",
                  RequestFault::None, RequestKind::HistoryValues},
        ParseCase{"equal_times", "T517T01$02001:000123," + kMask + ",20240506000000,20240506000000$",
                  RequestFault::None, RequestKind::Records},
        // Commands the service does not have.
        ParseCase{"empty", "", RequestFault::UnknownCommand, {}},
        ParseCase{"stem_only", "T517T", RequestFault::UnknownCommand, {}},
        ParseCase{"unknown_command", "T517T99$0$", RequestFault::UnknownCommand, {}},
        ParseCase{"letters_for_command", "T517Tab$0$", RequestFault::UnknownCommand, {}},
        ParseCase{"no_dollar_after_command", "T517T200$0$", RequestFault::UnknownCommand, {}},
        ParseCase{"log_in_other_verb", "T517T00$02:operator,secret$", RequestFault::UnknownCommand, {}},
        ParseCase{"records_code_under_21", "T517T21$02001:" + kRange + "$", RequestFault::UnknownCommand, {}},
        ParseCase{"count_code_under_01", "T517T01$02011:" + kRange + "$", RequestFault::UnknownCommand, {}},
        ParseCase{"unknown_sub_code", "T517T21$02099:" + kRange + "$", RequestFault::UnknownCommand, {}},
        ParseCase{"type_other_form", "T517T03$2:Kelmar$", RequestFault::UnknownCommand, {}},
        ParseCase{"no_closing_dollar", "T517T20$0", RequestFault::UnknownCommand, {}},
        // Known commands with a value the service cannot take.
        ParseCase{"log_in_without_comma", "T517T00$00:operator$", RequestFault::BadValue, {}},
        ParseCase{"version_other_body", "T517T20$1$", RequestFault::BadValue, {}},
        ParseCase{"device_list_other_body", "T517T02$$", RequestFault::BadValue, {}},
        ParseCase{"type_without_name", "T517T03$1:$", RequestFault::BadValue, {}},
        ParseCase{"third_dollar", "T517T20$0$0$", RequestFault::BadValue, {}},
        ParseCase{"protocol_2", "T517T01$22001:" + kRange + "$", RequestFault::BadValue, {}},
        ParseCase{"short_mask",
                  "T517T01$02001:000123,111,20240506000000,20240507000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"mask_of_other_bytes",
                  "T517T01$02001:000123," + std::string(90, '2') + ",20240506000000,20240507000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"start_after_end",
                  "T517T01$02001:000123," + kMask + ",20240507000000,20240506000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"month_13",
                  "T517T01$02001:000123," + kMask + ",20241306000000,20241307000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"hour_24",
                  "T517T01$02001:000123," + kMask + ",20240506240000,20240507000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"time_13_digits",
                  "T517T01$02001:000123," + kMask + ",2024050600000,20240507000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"time_with_letter",
                  "T517T01$02001:000123," + kMask + ",2024050600000x,20240507000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{
            "three_fields", "T517T01$02001:000123," + kMask + ",20240506000000$", RequestFault::BadValue, {}},
        ParseCase{"five_fields", "T517T01$02001:" + kRange + ",x$", RequestFault::BadValue, {}},
        ParseCase{"records_of_two",
                  "T517T01$02001:000123|000124," + kMask + ",20240506000000,20240507000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"records_without_id",
                  "T517T01$02001:," + kMask + ",20240506000000,20240507000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"id_with_control_byte",
                  std::string("T517T01$02001:0001\n3,") + kMask + ",20240506000000,20240507000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"id_too_long",
                  "T517T01$02001:" + std::string(65, '1') + "," + kMask + ",20240506000000,20240507000000$",
                  RequestFault::BadValue,
                  {}},
        ParseCase{"latest_empty_id", "T517T21$02021:000123||000124$", RequestFault::BadValue, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// One request object serves all the parses here, so values left over from an earlier text would
// show up in a later check. ASSERT on each parse keeps the field checks from running on a request
// that was refused.
TEST(RequestFields, AreTakenAsTheyStand) {
    CentreRequest request;
    // The password may hold commas: only the first one ends the name.
    ASSERT_EQ(ParseCentreRequest("T517T00$00:operator,se,cr et$", request), RequestFault::None);
    EXPECT_EQ(request.user, "operator");
    EXPECT_EQ(request.password, "se,cr et");

    // The 1 that opens 12001 is what ends up in protocol; the remaining 2001 still means records.
    ASSERT_EQ(ParseCentreRequest("T517T01$12001:" + kRange + "$", request), RequestFault::None);
    EXPECT_EQ(request.protocol, 1);
    EXPECT_EQ(request.deviceIds, std::vector<std::string>{"000123"});
    EXPECT_EQ(request.mask, kMask);
    // Fourteen digits are rewritten with separators, so 20240506000000 becomes "2024-05-06
    // 00:00:00", the form in which the store tests write their upload times.
    EXPECT_EQ(request.from, "2024-05-06 00:00:00");
    EXPECT_EQ(request.to, "2024-05-07 00:00:00");

    ASSERT_EQ(ParseCentreRequest("T517T21$02031:a|b|c," + kMask + ",20240101020304,20241231235959$", request),
              RequestFault::None);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its arguments.
    EXPECT_EQ(request.deviceIds, (std::vector<std::string>{"a", "b", "c"}));
    // Month, day, hour, minute and second all differ in value here apart from month and day, so a
    // mixed-up cut of the digits would be seen.
    EXPECT_EQ(request.from, "2024-01-01 02:03:04");
    EXPECT_EQ(request.to, "2024-12-31 23:59:59");

    // The parse before this one left a, b and c in deviceIds; an empty list now shows that they
    // were cleared and not kept.
    ASSERT_EQ(ParseCentreRequest("T517T21$02021:$", request), RequestFault::None);
    EXPECT_TRUE(request.deviceIds.empty());

    ASSERT_EQ(ParseCentreRequest("T517T03$1:Kelmar_2$", request), RequestFault::None);
    EXPECT_EQ(request.typeName, "Kelmar_2");
}

// Tests the limit from both sides, with the count taken from the parser's own constant so that the
// two cannot drift apart.
TEST(RequestFields, ALatestRequestNamesAtMostTenThousandLoggers) {
    std::string ids;
    // Builds "0|1|2" and so on. The first id gets no bar before it, because a leading bar would
    // make an empty id, which is a BadValue in itself.
    for (std::size_t i = 0; i < centre::kMostDeviceIds; ++i)
        ids += (i ? "|" : "") + std::to_string(i);
    CentreRequest request;
    EXPECT_EQ(ParseCentreRequest("T517T21$02021:" + ids + "$", request), RequestFault::None);
    EXPECT_EQ(request.deviceIds.size(), centre::kMostDeviceIds);
    // One id more than the limit. "x" is a fine id by itself, as "a" was above, so the refusal can
    // only come from the number of ids.
    EXPECT_EQ(ParseCentreRequest("T517T21$02021:" + ids + "|x$", request), RequestFault::BadValue);
}

} // namespace
