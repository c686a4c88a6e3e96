// The parser finds its keys in one pass; what it reads must be what the key rule gives: the
// text after the key's first occurrence anywhere in the frame up to the next ";".
#include "shared/protocol/FrameKeyIndex.h"
#include "shared/protocol/LinkText.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The pass reads the text in blocks of 64 bytes: keys and values that meet or cross the blocks'
// edges, and values longer than a block or two, read as the rule reads them.
TEST(FrameKeys, KeysAndValuesAcrossTheBlocksOfThePass) {
    auto at = [](std::size_t column, const std::string& what, std::size_t length) {
        std::string text(column, 'x');
        text += what;
        text.resize(std::max(length, text.size()), 'y');
        return text;
    };
    std::vector<std::string> texts;
    for (std::size_t column : {0, 1, 58, 59, 60, 61, 62, 63, 64, 65, 124, 125, 126, 127, 128, 190, 191}) {
        texts.push_back(at(column, "A01:v;", 0));
        texts.push_back(at(column, ";TM:2403051020;", 200));
        texts.push_back(at(column, "K01:" + std::string(70, '1') + ";", 0));  // into the next block
        texts.push_back(at(column, "P16:" + std::string(140, '5') + ";", 0)); // past the next block
        texts.push_back(at(column, "O01:" + std::string(300, '0'), 0));       // no ";" at all
        texts.push_back(at(column, "A01:", 64) + ";A01:late;");
    }
    for (std::size_t length : {63, 64, 65, 127, 128, 129})
        texts.push_back(at(0, ";T:3", length - 1) + ";");
    for (const std::string& text : texts)
        ExpectAsTheKeyRule(text);

    // Random long texts with few ";", so that values run over blocks.
    const std::string alphabet = "APKODTM0112::#|x,xxxxxxxxxxxxxxxxxxx;";
    std::mt19937 random(678);
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 400, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        ExpectAsTheKeyRule(text);
    }
}
