// The frame parser on one core against a bare reference in the same run: a plain one-pass scan
// with memchr that fills the same record from the same frames. Turn by turn, each side parses
// for a slice of its thread's CPU time, and the figure is frames per CPU second, so that the
// other work of a busy machine counts to neither. Also the heap bytes the parser allocates per
// frame (counted by a replaced global operator new). Prints each goal beside its figure
// (--check: exit code 1 when one is missed).
#include "bench/support/Goals.h"
#include "client/book/AddressBook.h"
#include "client/link/DeviceFrame.h"
#include "shared/protocol/FrameRecords.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <new>
#include <sched.h>
#include <string>
#include <string_view>
#include <vector>

namespace {
std::atomic<unsigned long long> g_AllocBytes{0};
std::atomic<unsigned long long> g_AllocCount{0};

void* CountedAlloc(std::size_t size) {
    g_AllocBytes.fetch_add(size, std::memory_order_relaxed);
    g_AllocCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
    return CountedAlloc(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int Turns = 7;
// A turn is rounds of a slice of each side, taken in turn and in the other order every other
// round, so that both sides see the same state of a busy machine (its clock, the other thread
// of the core) and the ratio of a turn does not hang on which side had the quieter moment.
constexpr int Rounds = 16;
constexpr double SliceSeconds = 0.01; // of the thread's CPU time
constexpr double RateGoal = 1e6;      // live frames per second on one core, at least, every turn
constexpr double RatioGoal = 1.0;     // against the reference, at least, every turn

// Live frame `k` of a logger: its time, readings (of three to six characters, or of 20 with
// `longValues`, past the strings' short buffer of 15), counts and states differ from frame to
// frame, as a logger's do.
std::string LiveFrame(int k, bool longValues = false) {
    char item[48];
    std::snprintf(item, sizeof item, "#STA:000123,456;TM:2403151230%02d;", k % 60);
    std::string f = item;
    for (int n = 1; n <= 11; ++n) {
        const int v = (k * 37 + n * 113) % 20000;
        if (longValues)
            std::snprintf(item, sizeof item, "A%02d:%011d.%08d;", n, 20 + n, v);
        else if ((k + n) % 3 == 0)
            std::snprintf(item, sizeof item, "A%02d:%d;", n, v / 10);
        else
            std::snprintf(item, sizeof item, "A%02d:%d.%d;", n, v / 10, v % 10);
        f += item;
    }
    for (int n = 1; n <= 8; ++n) {
        std::snprintf(item, sizeof item, "P%02d:%d;", n, 1000 * n + k * 13);
        f += item;
    }
    std::string digital = "K01:";
    for (int i = 0; i < 10; ++i)
        digital += (k >> i & 1) ? '1' : '0';
    return f + digital + ";O01:" + std::string(1, "01"[k & 1]) + "10" + std::string(1, "01"[k >> 1 & 1]) +
           ";#";
}

// The frames the turns go round: one logger's, each differing from the one before.
constexpr int FrameRing = 256;
std::vector<std::string> LiveFrames(bool longValues = false) {
    std::vector<std::string> frames;
    for (int k = 0; k < FrameRing; ++k)
        frames.push_back(LiveFrame(k, longValues));
    return frames;
}

std::string BatchFrame(int samples) {
    std::string f = "#STB:000123,456;T:" + std::to_string(samples) + ";D:1;TM:2403151230;";
    char item[32];
    for (int ch = 0; ch <= 28; ++ch) {
        std::snprintf(item, sizeof item, "A%02d:", ch);
        f += item;
        for (int k = 0; k < samples; ++k) {
            std::snprintf(item, sizeof item, "%s%d.%d", k ? "|" : "", ch + k % 10, k % 10);
            f += item;
        }
        f += ";";
    }
    for (int ch = 0; ch <= 16; ++ch) {
        std::snprintf(item, sizeof item, "P%02d:", ch);
        f += item;
        for (int k = 0; k < samples; ++k) {
            std::snprintf(item, sizeof item, "%s%d", k ? "|" : "", k * 3);
            f += item;
        }
        f += ";";
    }
    f += "K01:";
    for (int k = 0; k < samples; ++k)
        f += k ? "|1010" : "1010";
    f += ";O01:";
    for (int k = 0; k < samples; ++k)
        f += k ? "|01" : "01";
    return f + ";#";
}

// The bare reference for live frames: one pass with memchr from item to item, each "key:value;"
// into its field of the record the parser fills, with the record's strings kept from frame to
// frame. It knows none of the rules the parser keeps (a key's first occurrence anywhere in the
// frame, the "99999" reading, the forms of TM, the address book): it is as little as can fill
// the record. Its records are checked against the parser's.
class ScanReference {
public:
    void Parse(std::string_view frame, const RecordSink& sink) {
        const char* p = frame.data();
        const char* const end = p + frame.size();
        tagdatastruct& r = m_record;
        r.m_header.assign(p + 1, 3);
        const char* colon = static_cast<const char*>(std::memchr(p, ':', frame.size()));
        const char* comma = colon ? static_cast<const char*>(std::memchr(colon, ',', end - colon)) : nullptr;
        const char* semicolon =
            comma ? static_cast<const char*>(std::memchr(comma, ';', end - comma)) : nullptr;
        if (!semicolon)
            return;
        r.m_deviceId.assign(colon + 1, comma);
        const std::string_view code(comma + 1, static_cast<std::size_t>(semicolon - comma - 1));
        if (code != m_code) {
            m_code.assign(code);
            m_display = DeviceDisplayCode(code);
        }
        r.m_clientCode = m_display;
        for (const char* item = semicolon + 1; item < end;) {
            const char* stop = static_cast<const char*>(std::memchr(item, ';', end - item));
            if (!stop)
                break;
            const char* sep = static_cast<const char*>(std::memchr(item, ':', stop - item));
            if (sep)
                Field(std::string_view(item, static_cast<std::size_t>(sep - item)),
                      std::string_view(sep + 1, static_cast<std::size_t>(stop - sep - 1)));
            item = stop + 1;
        }
        sink(r);
    }

private:
    static void Characters(std::string_view value, std::string* out, int last) {
        for (int i = 1; i <= last; ++i) {
            out[i].clear();
            if (static_cast<std::size_t>(i) <= value.size())
                out[i].push_back(value[static_cast<std::size_t>(i - 1)]);
        }
    }
    void Field(std::string_view key, std::string_view value) {
        tagdatastruct& r = m_record;
        if (key.size() == 3 && key[1] >= '0' && key[1] <= '9' && key[2] >= '0' && key[2] <= '9') {
            const int n = (key[1] - '0') * 10 + (key[2] - '0');
            if (key[0] == 'A' && n >= 1 && n <= 11)
                r.m_A[n].assign(value);
            else if (key[0] == 'P' && n >= 1 && n <= 8)
                r.m_P[n].assign(value);
            else if (key[0] == 'K' && n == 1)
                Characters(value, r.m_K.data(), 28);
            else if (key[0] == 'O' && n == 1)
                Characters(value, r.m_O.data(), 8);
        } else if (key == "TM" && value.size() == 12) { // YYMMDDHHMMSS
            char date[10] = {value[4], value[5], '-', value[2], value[3], '-', '2', '0', value[0], value[1]};
            char time[8] = {value[6], value[7], ':', value[8], value[9], ':', value[10], value[11]};
            r.m_uploadDate.assign(date, 10);
            r.m_uploadTime.assign(time, 8);
        }
    }

    tagdatastruct m_record;
    std::string m_code, m_display;
};

bool SameRecord(const tagdatastruct& a, const tagdatastruct& b) {
    return a.m_header == b.m_header && a.m_clientCode == b.m_clientCode && a.m_deviceId == b.m_deviceId &&
           a.m_uploadDate == b.m_uploadDate && a.m_uploadTime == b.m_uploadTime && a.m_A == b.m_A &&
           a.m_P == b.m_P && a.m_K == b.m_K && a.m_O == b.m_O && a.m_deviceName == b.m_deviceName &&
           a.m_voltage == b.m_voltage && a.m_arrivalTime == b.m_arrivalTime;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Parses for a slice of the thread's CPU time; adds the frames and the seconds to `frames` and
// `spent`.
void Slice(const std::function<void()>& parse, double& frames, double& spent) {
    unsigned long long count = 0;
    const double start = ThreadCpuSeconds();
    double taken = 0;
    do {
        for (int i = 0; i < 64; ++i)
            parse();
        count += 64;
        taken = ThreadCpuSeconds() - start;
    } while (taken < SliceSeconds);
    frames += static_cast<double>(count);
    spent += taken;
}

struct Figures {
    std::vector<double> parser, reference, ratios;
    double bytesPerFrame = 0, allocationsPerFrame = 0, recordsPerFrame = 0;
};

std::string Num(double v, const char* format = "%.0f") {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The parser's turns against the reference's (none for frames the reference does not read).
Figures Run(const std::function<void(const RecordSink&)>& parser,
            const std::function<void(const RecordSink&)>& reference) {
    Figures f;
    unsigned long long records = 0, referenceRecords = 0;
    const RecordSink sink = [&referenceRecords](const tagdatastruct& r) {
        referenceRecords += !r.m_deviceId.empty();
    };
    for (int i = 0; i < 1000; ++i) { // warm up
        parser(sink);
        if (reference)
            reference(sink);
    }
    g_AllocBytes = 0;
    g_AllocCount = 0;
    unsigned long long parsed = 0;
    const RecordSink countedSink = [&](const tagdatastruct& r) { records += !r.m_deviceId.empty(); };
    for (int turn = 0; turn < Turns; ++turn) {
        double frames = 0, spent = 0, referenceFrames = 0, referenceSpent = 0;
        const std::function<void()> parse = [&] { parser(countedSink); };
        const std::function<void()> scan = [&] { reference(sink); };
        for (int round = 0; round < Rounds; ++round) {
            const bool referenceFirst = reference && round % 2 == 1;
            if (referenceFirst)
                Slice(scan, referenceFrames, referenceSpent);
            // The counters cover the parser's slices only.
            const unsigned long long allocations = g_AllocCount, bytes = g_AllocBytes, counted = records;
            Slice(parse, frames, spent);
            f.allocationsPerFrame += static_cast<double>(g_AllocCount - allocations);
            f.bytesPerFrame += static_cast<double>(g_AllocBytes - bytes);
            f.recordsPerFrame += static_cast<double>(records - counted);
            if (reference && !referenceFirst)
                Slice(scan, referenceFrames, referenceSpent);
        }
        parsed += static_cast<unsigned long long>(frames);
        f.parser.push_back(frames / spent);
        if (reference) {
            f.reference.push_back(referenceFrames / referenceSpent);
            f.ratios.push_back(f.parser.back() / f.reference.back());
        }
    }
    f.allocationsPerFrame /= static_cast<double>(parsed);
    f.bytesPerFrame /= static_cast<double>(parsed);
    f.recordsPerFrame /= static_cast<double>(parsed);
    return f;
}

void PrintRow(const char* name, std::size_t bytes, const Figures& f) {
    const double median = Median(f.parser);
    std::printf("%-34s %6zu %12s %12s %7s %9s %7.1f %5.2f\n", name, bytes, Num(median).c_str(),
                f.reference.empty() ? "-" : Num(Median(f.reference)).c_str(),
                f.ratios.empty() ? "-" : Num(Median(f.ratios), "%.2f x").c_str(),
                Num(median * f.recordsPerFrame).c_str(), f.bytesPerFrame, f.allocationsPerFrame);
    std::printf("    each turn, frames / s:");
    for (double r : f.parser)
        std::printf(" %.0f", r);
    if (!f.ratios.empty()) {
        std::printf("; against the reference:");
        for (double r : f.ratios)
            std::printf(" %.2f", r);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    bench::Goals goals(argc, argv);
    // One core, and the same one throughout: a move to another core costs the caches.
    cpu_set_t core;
    CPU_ZERO(&core);
    CPU_SET(sched_getcpu(), &core);
    sched_setaffinity(0, sizeof core, &core);
    // An address book of twenty loggers, the parsed one last.
    g_DeviceBook.With([](DeviceBook& book) {
        for (int i = 0; i < 20; ++i)
            book.Id.push_back(i == 19 ? "000123" : "9" + std::to_string(10000 + i));
    });
    double load[3] = {0, 0, 0};
    std::ifstream("/proc/loadavg") >> load[0] >> load[1] >> load[2];
    std::printf(
        "bench_frames: the frame parser on one core (ParseDeviceFrame, the client's, with its address book "
        "of 20; ParseFrameRecords, the centre's) against a one-pass memchr scan filling the same "
        "record; %d turns, each of %d rounds of %.0f ms of CPU time for each side in turn; frames per CPU "
        "second\n",
        Turns, Rounds, SliceSeconds * 1000);
    std::printf("load average %.1f %.1f %.1f\n\n", load[0], load[1], load[2]);

    ScanReference scan;
    const std::vector<std::string> live = LiveFrames();
    const std::vector<std::string> longLive = LiveFrames(true);
    // The reference fills what the parser fills, or it would be no reference.
    bool same = true;
    for (const auto* frames : {&live, &longLive})
        for (const std::string& frame : *frames) {
            tagdatastruct parsed, scanned;
            ParseDeviceFrame([&](const tagdatastruct& r) { parsed = r; }, frame);
            scan.Parse(frame, [&](const tagdatastruct& r) { scanned = r; });
            same = same && !parsed.m_deviceId.empty() && SameRecord(parsed, scanned);
        }

    std::printf("%-34s %6s %12s %12s %7s %9s %7s %5s\n", "", "bytes", "frames/s", "reference", "ratio",
                "records/s", "B/frame", "alloc");
    // Each side goes round the same frames.
    auto ring = [](const std::vector<std::string>& frames, auto parse) {
        return [&frames, parse, next = std::size_t{0}](const RecordSink& sink) mutable {
            parse(frames[next], sink);
            next = (next + 1) % frames.size();
        };
    };
    auto client = [](const std::string& frame, const RecordSink& sink) { ParseDeviceFrame(sink, frame); };
    auto centre = [](const std::string& frame, const RecordSink& sink) { ParseFrameRecords(frame, sink); };
    auto reference = [&scan](const std::string& frame, const RecordSink& sink) { scan.Parse(frame, sink); };
    const Figures liveFigures = Run(ring(live, client), ring(live, reference));
    PrintRow("live frame", live[0].size(), liveFigures);
    const Figures longFigures = Run(ring(longLive, client), ring(longLive, reference));
    PrintRow("live, long values", longLive[0].size(), longFigures);
    const Figures centreFigures = Run(ring(live, centre), ring(live, reference));
    PrintRow("live frame, the centre's parse", live[0].size(), centreFigures);
    for (int samples : {24, 4}) {
        const std::vector<std::string> batch{BatchFrame(samples)};
        const std::string name = "batch frame, " + std::to_string(samples);
        PrintRow(name.c_str(), batch[0].size(), Run(ring(batch, client), {}));
    }
    std::vector<std::string> foreign{LiveFrame(0)};
    foreign[0].replace(5, 6, "000999");
    PrintRow("live, not in book", foreign[0].size(), Run(ring(foreign, client), {}));

    std::printf("\ngoals:\n");
    goals.Judge("the reference's records are the parser's", same ? "yes" : "no", "yes", same);
    auto judgeTurns = [&](const std::string& what, const std::vector<double>& values, double goal,
                          const char* format, const char* shown) {
        const double worst = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
        goals.Judge(what, Num(worst, format) + " worst", std::string(">= ") + shown, worst >= goal);
    };
    judgeTurns("live frames / s on one core, every turn", liveFigures.parser, RateGoal, "%.0f", "1,000,000");
    judgeTurns("live frames against the reference, every turn", liveFigures.ratios, RatioGoal, "%.2f x",
               "1.00 x");
    judgeTurns("live frames, long values, against the reference, every turn", longFigures.ratios, RatioGoal,
               "%.2f x", "1.00 x");
    judgeTurns("live frames, the centre's parse, against the reference, every turn", centreFigures.ratios,
               RatioGoal, "%.2f x", "1.00 x");
    return goals.ExitCode();
}
