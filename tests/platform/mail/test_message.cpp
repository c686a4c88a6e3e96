/*
 * Exercises the mail code from address parsing to the text sent to an SMTP server, without itself
 * opening a connection. Tables of cases drive the parameterized suites, while plain tests build a
 * CMailMessage through its setters, then read GetRefusal() or call Compose(). Long encoded headers
 * are decoded again, so those tests depend on line limits and restored text, not on where words
 * are cut. The date test changes the TZ variable of the process and puts it back at the end.
 */
#include "platform/mail/CBase64Coder.h"
#include "platform/mail/CMailAddress.h"
#include "platform/mail/CMailBodyPart.h"
#include "platform/mail/CMailConnection.h"
#include "platform/mail/CMailMessage.h"
#include "platform/mail/CMailTransport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

using namespace plat;

namespace {

struct ListCase {
    const char* text;
    bool ok;
    std::vector<std::pair<std::string, std::string>> expected; // address, name
};

class AddressList : public ::testing::TestWithParam<ListCase> {};

TEST_P(AddressList, Parses) {
    const ListCase& c = GetParam();
    std::vector<CMailAddress> out;
    ASSERT_EQ(CMailAddress::ParseList(c.text, out), c.ok) << c.text;
    if (!c.ok) {
        EXPECT_TRUE(out.empty());
        return;
    }
    ASSERT_EQ(out.size(), c.expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].GetAddress(), c.expected[i].first);
        EXPECT_EQ(out[i].GetName(), c.expected[i].second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AddressList,
    ::testing::Values(ListCase{"a@x.org", true, {{"a@x.org", ""}}},
                      ListCase{"a@x.org;b@y.org", true, {{"a@x.org", ""}, {"b@y.org", ""}}},
                      ListCase{" Ann <a@x.org> , b@y.org;", true, {{"a@x.org", "Ann"}, {"b@y.org", ""}}},
                      ListCase{"\"Doe, John\" <j@x.org>; \"A \\\"B\\\"\" <ab@x.org>",
                               true,
                               {{"j@x.org", "Doe, John"}, {"ab@x.org", "A \"B\""}}},
                      ListCase{"", true, {}}, ListCase{"a@x.org\r\nRCPT TO:<evil@x.org>", false, {}},
                      ListCase{"Ann\n <a@x.org>", false, {}}, ListCase{"Ann <a@x.org", false, {}},
                      ListCase{"two words", false, {}}, ListCase{"a@x.org>", false, {}},
                      ListCase{"Ann <a@x.org> tail", false, {}},
                      // Recipients as people type them: two addresses without a separator, a
                      // bracket left open, a comma inside an unquoted name.
                      ListCase{"one@plant.test two@plant.test", false, {}},
                      ListCase{"Ops Team <ops@plant.test", false, {}},
                      ListCase{"Doe, Jane <j@x.test>", true, {{"j@x.test", "Doe, Jane"}}},
                      ListCase{"a@x.org, Doe, Jane <j@x.test>; b@y.org",
                               true,
                               {{"a@x.org", ""}, {"j@x.test", "Doe, Jane"}, {"b@y.org", ""}}},
                      ListCase{"Doe, Jane", false, {}}, ListCase{"@x.org", false, {}},
                      ListCase{"a@", false, {}}, ListCase{"a@b@x.org", false, {}}));

// What a refused recipient is told: an address that does not parse is "not valid", named as
// typed; only a real line break is called one.
TEST(AddressRefusal, SaysWhatIsWrongWithWhichEntry) {
    const struct {
        const char* to;
        const char* refusal;
    } cases[] = {
        {"one@plant.test two@plant.test",
         "The recipient address \"one@plant.test two@plant.test\" is not valid."},
        {"ok@plant.test; Ops Team <ops@plant.test",
         "The recipient address \"Ops Team <ops@plant.test\" is not valid."},
        {"nobody", "The recipient address \"nobody\" is not valid."},
        {"b@y.org\nBcc: e@x.org", "A recipient holds a line break."},
    };
    for (const auto& c : cases) {
        CMailMessage message;
        EXPECT_FALSE(message.AddTo(c.to)) << c.to;
        EXPECT_EQ(message.GetRefusal(), c.refusal) << c.to;
        EXPECT_TRUE(message.GetTo().empty()) << c.to;
    }
    CMailMessage message;
    // Constructing a CMailAddress does not reject a bad address; the setter does, and its refusal
    // quotes the address without the display name.
    EXPECT_FALSE(message.SetFrom(CMailAddress("sender.plant.test", "Corvane")));
    EXPECT_EQ(message.GetRefusal(), "The sender address \"sender.plant.test\" is not valid.");
}

TEST(AddressFormat, QuotesSpecialsAndEncodesEightBit) {
    EXPECT_EQ(CMailAddress("a@x.org").Format("UTF-8"), "a@x.org");
    EXPECT_EQ(CMailAddress("a@x.org", "Ann Lee").Format("UTF-8"), "Ann Lee <a@x.org>");
    EXPECT_EQ(CMailAddress("a@x.org", "Lee, \"Ann\"").Format("UTF-8"), "\"Lee, \\\"Ann\\\"\" <a@x.org>");
    EXPECT_EQ(CMailAddress("a@x.org", "J\xc3\xbcrgen").Format("UTF-8"), "=?UTF-8?B?SsO8cmdlbg==?= <a@x.org>");
}

TEST(HeaderWords, LongTextFoldsWithoutSplittingCharacters) {
    // The 40 euro signs are 120 bytes. A word of 75 characters spends 12 on framing, and the 63
    // left hold at most 60 of Base64, or 45 bytes, so at least three words are needed.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "\xe2\x82\xac"; // euro sign, three bytes
    const std::string encoded = EncodeHeaderWords(text, "UTF-8");
    std::size_t start = 0;
    std::string decoded;
    while (start < encoded.size()) {
        auto end = encoded.find("\r\n ", start);
        const std::string word =
            encoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_LE(word.size(), 75u);
        ASSERT_EQ(word.rfind("=?UTF-8?B?", 0), 0u);
        std::string bytes;
        // 10 is the length of "=?UTF-8?B?", and 12 adds the closing "?=". Each word is decoded by
        // itself, so a character cut in two would show as a byte count that is no multiple of 3.
        ASSERT_TRUE(CBase64Coder::DecodeText(word.substr(10, word.size() - 12), bytes));
        EXPECT_EQ(bytes.size() % 3, 0u) << "a character was split";
        decoded += bytes;
        start = end == std::string::npos ? encoded.size() : end + 3;
    }
    EXPECT_EQ(decoded, text);
}

// Every header line of a message with long 8-bit texts stays within 76 characters, and the
// encoded words give the texts back.
TEST(HeaderWords, HeaderLinesStayWithin76) {
    std::string name;
    for (int i = 0; i < 30; ++i)
        name += "J\xc3\xbcrgen ";
    CMailMessage message;
    message.SetCharset("UTF-8");
    ASSERT_TRUE(message.SetFrom(CMailAddress("sender@plant.test", name)));
    ASSERT_TRUE(message.AddTo(CMailAddress("one@plant.test", "St\xc3\xb6rung Leitstand Nord")));
    ASSERT_TRUE(message.AddTo(CMailAddress("two@plant.test", name)));
    ASSERT_TRUE(message.SetSubject("Alarm " + name));
    message.SetText("x");
    std::string out, error;
    ASSERT_TRUE(message.Compose(out, error)) << error;
    // Adding 2 keeps the line break of the last header, so the find() in the loop below has one to
    // stop at; without it, end would be npos.
    const std::string headers = out.substr(0, out.find("\r\n\r\n") + 2);
    std::size_t start = 0;
    while (start < headers.size()) {
        const std::size_t end = headers.find("\r\n", start);
        EXPECT_LE(end - start, 76u) << headers.substr(start, end - start);
        start = end + 2;
    }
    // The column tells how many characters the line already holds, so the first output line may
    // use only 76 minus that. At 70, six are left, fewer than the 12 that framing alone takes, so
    // the result has to fold before its first word.
    for (std::size_t column : {0u, 9u, 40u, 70u}) {
        const std::string words = EncodeHeaderWords(name, "UTF-8", column);
        EXPECT_LE(words.find("\r\n") == std::string::npos ? words.size() : words.find("\r\n"), 76u - column)
            << column;
        std::string decoded;
        std::size_t at = 0;
        while ((at = words.find("=?UTF-8?B?", at)) != std::string::npos) {
            const std::size_t end = words.find("?=", at + 10);
            std::string bytes;
            ASSERT_TRUE(CBase64Coder::DecodeText(words.substr(at + 10, end - at - 10), bytes));
            decoded += bytes;
            at = end + 2;
        }
        EXPECT_EQ(decoded, name) << column;
    }
}

// Header injection: every way in is refused, and a refused setter also stops Compose().
TEST(MessageInjection, LineBreaksInHeadersAreRefused) {
    struct Attempt {
        const char* what;
        std::function<bool(CMailMessage&)> apply;
    };
    const Attempt attempts[] = {
        {"subject CR LF", [](CMailMessage& m) { return m.SetSubject("Hi\r\nBcc: evil@x.org"); }},
        {"subject LF", [](CMailMessage& m) { return m.SetSubject("Hi\nBcc: evil@x.org"); }},
        {"subject CR", [](CMailMessage& m) { return m.SetSubject("Hi\rBcc: evil@x.org"); }},
        {"from name",
         [](CMailMessage& m) { return m.SetFrom(CMailAddress("a@x.org", "A\r\nBcc: e@x.org")); }},
        {"from address",
         [](CMailMessage& m) { return m.SetFrom(CMailAddress("a@x.org\r\nRCPT TO:<e@x.org>")); }},
        {"to list", [](CMailMessage& m) { return m.AddTo("b@y.org\nBcc: e@x.org"); }},
        {"to address", [](CMailMessage& m) { return m.AddTo(CMailAddress("b@y.org>\r\nDATA")); }},
        {"reply-to", [](CMailMessage& m) { return m.AddReplyTo(CMailAddress("r@y.org", "R\n")); }},
        {"attachment name",
         [](CMailMessage& m) { return m.AddAttachment(CMailBodyPart::Attachment("a\r\nX: y.txt", "data")); }},
    };
    for (const auto& attempt : attempts) {
        CMailMessage message;
        // A valid sender and recipient are set first, so that Compose() cannot fail merely because
        // one is missing.
        message.SetFrom(CMailAddress("a@x.org"));
        message.AddTo("b@y.org");
        EXPECT_FALSE(attempt.apply(message)) << attempt.what;
        std::string out, error;
        // This covers a caller that ignores the setter's false: the message remembers the refusal
        // and Compose() gives an error text.
        EXPECT_FALSE(message.Compose(out, error)) << attempt.what;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out.find("evil"), std::string::npos);
    }
}

TEST(MessageCompose, BodyLinesNeverBecomeHeaders) {
    CMailMessage message;
    message.SetFrom(CMailAddress("a@x.org", "Corvane"));
    message.AddTo("b@y.org");
    message.SetSubject("Corvane Alarm Email");
    message.SetText("\r\nBcc: evil@x.org\r\nSubject: forged\r\n");
    std::string out, error;
    ASSERT_TRUE(message.Compose(out, error)) << error;
    // The cut drops the line break of the last header, so the X-Mailer check below, which includes
    // one, also needs another header to follow it. No charset is set in this test, so the UTF-8
    // check covers the default.
    const std::string headers = out.substr(0, out.find("\r\n\r\n"));
    EXPECT_EQ(headers.find("evil"), std::string::npos);
    EXPECT_EQ(headers.find("forged"), std::string::npos);
    EXPECT_NE(headers.find("X-Mailer: CMailConnection\r\n"), std::string::npos);
    EXPECT_NE(headers.find("charset=\"UTF-8\""), std::string::npos);
}

struct QpCase {
    std::string text;
    std::string encoded;
};

class QuotedPrintable : public ::testing::TestWithParam<QpCase> {};

TEST_P(QuotedPrintable, Encodes) {
    EXPECT_EQ(CMailBodyPart::EncodeQuotedPrintable(GetParam().text), GetParam().encoded);
}

// A line may hold 76 characters, counting the "=" of a soft break. So 80 x are cut after 75, and
// after 74 x an "=3D" would reach 77 and moves whole to the next line. A text without a final line
// break ends in a soft break, which a decoder removes again. The last case passes its length
// because a plain literal would stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedPrintable,
    ::testing::Values(QpCase{"plain\r\n", "plain\r\n"}, QpCase{"lf\nline\n", "lf\r\nline\r\n"},
                      QpCase{"no end", "no end=\r\n"}, QpCase{"a=b\r\n", "a=3Db\r\n"},
                      QpCase{"tail \r\n", "tail=20\r\n"}, QpCase{"tab\t", "tab=09=\r\n"},
                      QpCase{"\xc3\xa9t\xc3\xa9\r\n", "=C3=A9t=C3=A9\r\n"},
                      QpCase{"lone\rcr\n", "lone=0Dcr\r\n"},
                      QpCase{std::string(80, 'x') + "\n",
                             std::string(75, 'x') + "=\r\n" + std::string(5, 'x') + "\r\n"},
                      QpCase{std::string(74, 'x') + "=\n", std::string(74, 'x') + "=\r\n=3D\r\n"},
                      QpCase{std::string("\0z\r\n", 4), "=00z\r\n"}));

struct StuffCase {
    std::string data;
    std::string wire;
};

class DotStuffing : public ::testing::TestWithParam<StuffCase> {};

TEST_P(DotStuffing, DoublesLeadingDots) {
    EXPECT_EQ(CMailConnection::DotStuff(GetParam().data), GetParam().wire);
}

// A line with only a dot ends the data, so a dot that starts a line is doubled and the receiver
// drops one. "..x" becomes "...x"; the final "." becomes ".." and gets its missing line break
// before the terminator. The dot in "a.b" stays single, and empty data yields the terminator
// alone.
INSTANTIATE_TEST_SUITE_P(Texts, DotStuffing,
                         ::testing::Values(StuffCase{"a\r\n", "a\r\n.\r\n"},
                                           StuffCase{".\r\n", "..\r\n.\r\n"},
                                           StuffCase{"a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n.\r\n"},
                                           StuffCase{"..x\r\n.", "...x\r\n..\r\n.\r\n"},
                                           StuffCase{"no end", "no end\r\n.\r\n"}, StuffCase{"", ".\r\n"},
                                           StuffCase{"a.b\r\n", "a.b\r\n.\r\n"}));

TEST(MessageDate, FormatIsRfc5322InCLocaleWords) {
    const char* old = std::getenv("TZ");
    // Copied at once, because setenv() may invalidate the pointer from getenv(); afterwards old
    // only tells whether TZ was set.
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library reread TZ; localtime_r() need not do so itself.
    tzset();
    EXPECT_EQ(CMailMessage::FormatDate(1770127509), "Tue, 03 Feb 2026 14:05:09 +0000");
    // EST5 is five hours behind UTC with no summer time, so 14:05:09 becomes 09:05:09 and the
    // offset reads -0500.
    setenv("TZ", "EST5", 1);
    tzset();
    EXPECT_EQ(CMailMessage::FormatDate(1770127509), "Tue, 03 Feb 2026 09:05:09 -0500");
    // An unset TZ differs from an empty one, so it is removed rather than set to "". EXPECT_EQ
    // does not leave the test, so this is reached even after a mismatch.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

struct PeerCase {
    const char* address;
    bool loopback;
};

class LoopbackPeer : public ::testing::TestWithParam<PeerCase> {};

// Only the decision: no traffic goes to any of these addresses.
TEST_P(LoopbackPeer, IsRecognised) {
    const PeerCase& c = GetParam();
    // Large enough for either family and zeroed, so fields not filled below have defined values;
    // length then gives the size of the structure in use.
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (std::string(c.address).find(':') != std::string::npos) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        ASSERT_EQ(inet_pton(AF_INET6, c.address, &v6->sin6_addr), 1);
        length = sizeof *v6;
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        ASSERT_EQ(inet_pton(AF_INET, c.address, &v4->sin_addr), 1);
        length = sizeof *v4;
    }
    const bool loopback = CMailTransport::IsLoopbackAddress(reinterpret_cast<sockaddr*>(&storage), length);
    EXPECT_EQ(loopback, c.loopback) << c.address;
    // With false as first argument the answer follows the loopback decision; with true the peer's
    // address makes no difference.
    EXPECT_EQ(CMailConnection::MaySendPassword(false, loopback), c.loopback);
    EXPECT_TRUE(CMailConnection::MaySendPassword(true, loopback));
}

INSTANTIATE_TEST_SUITE_P(Addresses, LoopbackPeer,
                         ::testing::Values(PeerCase{"127.0.0.1", true}, PeerCase{"127.45.6.7", true},
                                           PeerCase{"::1", true}, PeerCase{"::ffff:127.0.0.1", true},
                                           PeerCase{"10.0.0.1", false}, PeerCase{"192.168.1.20", false},
                                           PeerCase{"128.0.0.1", false}, PeerCase{"::ffff:10.1.2.3", false},
                                           PeerCase{"fe80::1", false}, PeerCase{"0.0.0.0", false}));

} // namespace
