// The store's reading of the daily log on arbitrary bytes (a log cut short, overwritten or
// corrupt): no crash, never more read than given, and no record without a logged frame.
#include "centre/log/LogRecords.h"
#include "centre/store/LoggedRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<centre::StoredRecord> records;
    const std::size_t read =
        centre::ReadLogRecords(bytes, [&](std::string_view arrival, std::string_view text) {
            if (arrival.size() != 19)
                std::abort();
            const std::size_t before = records.size();
            const centre::LoggedKind kind = centre::RecordsOfLogged(arrival, text, records);
            if ((kind == centre::LoggedKind::Stored) != (records.size() > before))
                std::abort();
            for (std::size_t i = before; i < records.size(); ++i)
                if (records[i].arrivalTime != arrival || records[i].uploadTime.size() != 19)
                    std::abort();
        });
    if (read > size)
        std::abort();
    return 0;
}
