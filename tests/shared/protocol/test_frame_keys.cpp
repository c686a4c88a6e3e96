// The parser finds its keys in one pass; what it reads must be what the key rule gives: the
// text after the key's first occurrence anywhere in the frame up to the next ";".
#include "shared/protocol/FrameKeyIndex.h"
#include "shared/protocol/LinkText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<int, std::string>> AllKeys() {
    std::vector<std::pair<int, std::string>> keys;
    char text[8];
    for (int n = 0; n < FrameKeyIndex::AnalogKeys; ++n) {
        std::snprintf(text, sizeof text, "A%02d:", n);
        keys.emplace_back(FrameKeyIndex::Analog(n), text);
    }
    for (int n = 0; n < FrameKeyIndex::PulseKeys; ++n) {
        std::snprintf(text, sizeof text, "P%02d:", n);
        keys.emplace_back(FrameKeyIndex::Pulse(n), text);
    }
    keys.emplace_back(FrameKeyIndex::Digital, "K01:");
    keys.emplace_back(FrameKeyIndex::Relays, "O01:");
    keys.emplace_back(FrameKeyIndex::LiveTime, ";TM:");
    keys.emplace_back(FrameKeyIndex::BatchTime, "TM:");
    keys.emplace_back(FrameKeyIndex::SampleCount, ";T:");
    keys.emplace_back(FrameKeyIndex::Interval, ";D:");
    return keys;
}

void ExpectAsTheKeyRule(const std::string& text) {
    const FrameKeyIndex index(text);
    for (const auto& [key, name] : AllKeys())
        ASSERT_EQ(index.Value(key), ValueAfterKey(text, name)) << name << " in \"" << text << '"';
}
} // namespace

TEST(FrameKeys, CasesThatTheOnePassMustNotGetWrong) {
    for (const char* text : {
             "#STA:1,001;TM:2403051020;A01:7.5;A02:;A11:99999;P08:3;K01:10;O01:0000;#",
             "#STA:1,001;A01:A02:x;#",             // a key inside another's value
             "#STA:1,001;XA01:first;A01:second;#", // the first occurrence, wherever it stands
             "#STA:1,001;A01:no semicolon#",       // a value without ";" is not read
             "#STB:1,001;T:4;D:2;TM:2403051020;A00:1|2;P16:5|6;#",
             ";TM:;T:;D:;",
             "A1:;A001:;A29:;P17:;K02:;",
             "TM:at the start;",
             ":;::;;A",
             "",
             "A0",
             "A01",
         })
        ExpectAsTheKeyRule(text);
}

TEST(FrameKeys, RandomTextsReadAsTheKeyRuleReadsThem) {
    const std::string alphabet = "APKODTM0112;;::#|x,";
    std::mt19937 random(12345);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 48, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        ExpectAsTheKeyRule(text);
    }
}
