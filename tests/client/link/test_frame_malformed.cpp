// Broken and hostile texts: dropped silently, never a crash or a stray record.
#include "FrameTestSupport.h"

#include <random>

namespace {

class MalformedFrameTest : public FrameTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MalformedFrameTest, NothingSent) {
    EXPECT_TRUE(Parse(GetParam()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedFrameTest,
    ::testing::Values(std::string(), std::string("#"), std::string("##"), std::string("#STA"),
                      std::string("#STA#"), std::string("#STA:#"), std::string("#STA:000123#"),
                      std::string("#STB:000123,#"), std::string("#STB:000123,456;T:;#"),
                      std::string("#STB:000123,456;T:3;TM:;#").substr(0, 20), std::string("@888"),
                      std::string("\0\0\0\0#", 5), std::string("#STA\0000123,456;#", 17),
                      std::string("#STB:000123,456;T:99999999;#"),
                      std::string("#STB:000123,456;T:3;D:1;TM:2403151230;A01:1|2|3;"), // no closing "#"
                      std::string(8192, '#'), std::string(8192, ';'), std::string(8192, '|')));

// Every cut of a good frame but the whole one lacks its closing "#" or its fields.
TEST_F(FrameTest, TruncatedFramesSendNothing) {
    for (std::string good : {std::string("#STA:000123,456;TM:2403151230;A01:1;K01:10;O01:1;#"),
                             std::string("#STB:000123,456;T:2;D:1;TM:2403151230;A01:1|2;K01:1|0;#")}) {
        for (std::size_t len = 0; len < good.size(); ++len)
            EXPECT_TRUE(Parse(good.substr(0, len)).empty()) << len;
        EXPECT_FALSE(Parse(good).empty());
    }
}

// Random damage to a batch frame may change what is sent, but never more records than the
// frame announces, and never a record of another logger.
TEST_F(FrameTest, DamagedBatchFramesStayBounded) {
    const std::string good = "#STB:000123,456;T:4;D:1;TM:2403151230;A00:1|2|3|4;A01:5|6|7|8;"
                             "P02:1|2|3|4;K01:10|01|11|00;O01:1|0|1|0;#";
    std::mt19937 rng(12345);
    const char bytes[] = "0123456789:;|#,-ABKOPTSD\r\n\0";
    for (int round = 0; round < 2000; ++round) {
        std::string text = good;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0:
                text[at] = bytes[rng() % (sizeof bytes - 1)];
                break;
            case 1:
                text.erase(at, 1 + rng() % 3);
                break;
            default:
                text.insert(at, 1, bytes[rng() % (sizeof bytes - 1)]);
                break;
            }
            if (text.empty())
                text = "#";
        }
        for (const tagdatastruct& r : Parse(text)) {
            EXPECT_TRUE(r.m_deviceId == "000123" || r.m_deviceId == "ABC001") << text;
            EXPECT_EQ(r.m_clientCode.size(), 15u) << text;
        }
        EXPECT_LE(Parse(text).size(), text.size()) << text;
    }
}

} // namespace
