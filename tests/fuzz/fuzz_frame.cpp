// ParseDeviceFrame on arbitrary texts: no crash, no record of a logger outside the book, no more
// records than the text has bytes, and every record's slots within their sizes.
#include "client/book/AddressBook.h"
#include "client/link/DeviceFrame.h"
#include "client/records/ClientGlobals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool booked = [] {
        g_DeviceBook.With([](DeviceBook& book) { book.Id = {"000123", "A"}; });
        return true;
    }();
    (void)booked;
    if (size > 8192) // one receive is at most 8192 bytes
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    // The length picks the two flags the parser reads, so every byte stays the frame's own (a
    // frame must start with "#ST") and a frame of the seeds is read with each.
    LiveFramesBlocked = size % 4 == 1;
    g_LiveCheckRunning = size % 4 == 2;
    std::size_t records = 0;
    ParseDeviceFrame(
        [&](const tagdatastruct& r) {
            ++records;
            if (r.m_deviceId != "000123" && r.m_deviceId != "A")
                std::abort();
            if (r.m_clientCode.size() != 15 || !r.m_K[0].empty() || !r.m_O[0].empty())
                std::abort();
            for (const auto& k : r.m_K)
                if (k.size() > 1)
                    std::abort();
        },
        text,
        [](const std::string& id) {
            if (id.empty())
                std::abort();
        });
    if (records > size)
        std::abort();
    return 0;
}
