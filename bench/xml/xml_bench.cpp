// Prints how long CXmlDocument takes to load large and awkward documents.
#include "shared/xml/XmlDocument.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

template <typename F> double Millis(F&& f) {
    // The steady clock is not moved by adjustments of the system time.
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* label, const std::string& text, bool viaFile) {
    CXmlDocument doc;
    bool ok = false;
    double ms;
    if (viaFile) {
        const std::string path = "/tmp/corvane-xml-bench.xml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadFile reads it. Writing and removing stay outside the measured time.
        std::ofstream(path, std::ios::binary) << text;
        ms = Millis([&] { ok = doc.LoadFile(path); });
        std::remove(path.c_str());
    } else {
        ms = Millis([&] { ok = doc.SetText(text); });
    }
    std::printf("%-40s %8.1f MB %9.1f ms  %s  %d elements  %s\n", label, text.size() / 1e6, ms,
                ok ? "well-formed" : "ill-formed", doc.GetEntryCount() - 1, doc.GetResult().c_str());
}

} // namespace

int main() {
    std::string book = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n";
    // Size ends the loop, not the count: at 170 bytes a record this makes about 59,000 records, so
    // the IDs stay six digits long and differ from each other.
    for (int i = 0; book.size() < 10'000'000; ++i)
        book += "<Records ID=\"" + std::to_string(100000 + i) +
                "\" Name=\"Logger name\" DataType=\"WIFI\" SetupPassword=\"sealed1:abcdefgh\" "
                "EnquiryPassword=\"sealed1:ijklmnop\" DeviceIP=\"192.168.1.10\" DevicePort=\"5000\" />\r\n";
    book += "</HEALTHCHECK>\r\n";
    Report("10 MB address book (file)", book, true);

    std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\r\n";
    // Two-byte characters, an empty child and an entity in each line keep conversion, nesting and
    // text handling all at work.
    while (utf8.size() < 10'000'000)
        utf8 += "<e v=\"\xc3\xa9t\xc3\xa9 caf\xc3\xa9\"><c/>text &amp; more</e>\r\n";
    utf8 += "</r>\r\n";
    Report("10 MB UTF-8 (file, converted)", utf8, true);

    // 7 MB in which every element is the only child of the one before. A parser that called itself
    // for each level would need a million nested calls.
    std::string deep;
    for (int i = 0; i < 1'000'000; ++i)
        deep += "<a>";
    for (int i = 0; i < 1'000'000; ++i)
        deep += "</a>";
    Report("nesting 1,000,000 deep", deep, false);

    // None of the `a` elements is ever closed, so a million are still open when the text ends,
    // each with a finished child.
    std::string open;
    for (int i = 0; i < 1'000'000; ++i)
        open += "<a><b/>";
    Report("1,000,000 unclosed with children", open, false);

    std::string stray = "<r>";
    for (int i = 0; i < 200'000; ++i)
        stray += "<a>";
    for (int i = 0; i < 1'000'000; ++i)
        stray += "</b>";
    Report("1,000,000 stray end tags at depth 200,000", stray, false);

    std::string quotes = "<r>";
    // The ">" and "<" inside quotes must not be taken for the end or start of a tag; `d=e` adds a
    // value without quotes.
    while (quotes.size() < 10'000'000)
        quotes += "<a b=\"x>y\" c='<' d=e />";
    quotes += "</r>";
    Report("10 MB attributes with markup in quotes", quotes, false);
    return 0;
}
