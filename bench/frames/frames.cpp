// Frame parser throughput on one core, and the heap bytes it allocates per frame (counted by a
// replaced global operator new). Prints figures; passes or fails nothing.
#include "client/book/AddressBook.h"
#include "client/link/DeviceFrame.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sched.h>
#include <string>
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

// `longValues`: analog values of 20 characters, past the strings' short buffer (15).
std::string LiveFrame(bool longValues = false) {
    std::string f = "#STA:000123,456;TM:240315123045;";
    char item[48];
    for (int n = 1; n <= 11; ++n) {
        if (longValues)
            std::snprintf(item, sizeof item, "A%02d:%011d.%08d;", n, 20 + n, n * 7);
        else
            std::snprintf(item, sizeof item, "A%02d:%d.%02d;", n, 20 + n, n * 7 % 100);
        f += item;
    }
    for (int n = 1; n <= 8; ++n) {
        std::snprintf(item, sizeof item, "P%02d:%d;", n, 1000 * n);
        f += item;
    }
    return f + "K01:1010110011;O01:0101;#";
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

// A second of parsing in slices of 10 ms: the median slice gives the rate, the best slice the
// rate without the other work of the machine (which a busy build machine has plenty of).
void Run(const char* name, const std::string& frame) {
    unsigned long long records = 0;
    const RecordSink sink = [&records](const tagdatastruct& r) { records += !r.m_deviceId.empty(); };
    for (int i = 0; i < 100; ++i) // warm up
        ParseDeviceFrame(sink, frame);
    records = 0;
    g_AllocBytes = 0;
    g_AllocCount = 0;
    unsigned long long frames = 0;
    std::vector<double> rates;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
        const auto sliceStart = std::chrono::steady_clock::now();
        unsigned long long sliceFrames = 0;
        std::chrono::duration<double> slice{};
        do {
            for (int i = 0; i < 64; ++i)
                ParseDeviceFrame(sink, frame);
            sliceFrames += 64;
            slice = std::chrono::steady_clock::now() - sliceStart;
        } while (slice.count() < 0.01);
        frames += sliceFrames;
        rates.push_back(static_cast<double>(sliceFrames) / slice.count());
    }
    std::sort(rates.begin(), rates.end());
    const double median = rates[rates.size() / 2];
    const double best = rates.back();
    const double perFrameRecords = static_cast<double>(records) / static_cast<double>(frames);
    std::printf(
        "%-22s %6zu bytes  %10.0f frames/s (best %10.0f)  %10.0f records/s  %7.1f MB/s  %8.1f bytes and "
        "%5.2f allocations per frame\n",
        name, frame.size(), median, best, median * perFrameRecords, median * frame.size() / 1e6,
        double(g_AllocBytes) / frames, double(g_AllocCount) / frames);
}

} // namespace

int main() {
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
    std::printf("ParseDeviceFrame, one core, records to a sink that only counts them (target: 1,000,000 live "
                "frames/s)\n");
    Run("live frame", LiveFrame());
    Run("live, long values", LiveFrame(true));
    Run("batch frame, 24", BatchFrame(24));
    Run("batch frame, 4", BatchFrame(4));
    std::string foreign = LiveFrame();
    foreign.replace(5, 6, "000999");
    Run("live, not in book", foreign);
    return 0;
}
