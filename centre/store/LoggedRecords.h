// What the store makes of one record of the daily log: the frame's records by the frame rules
// of the whole system (the parser the client runs), stamped with the record's time of receipt.
#pragma once

#include "centre/store/RecordBatch.h"
#include "centre/store/StoredRecord.h"

#include <string_view>
#include <vector>

namespace centre {

enum class LoggedKind {
    NotFrame, // a hex dump: nothing to store
    Stored,   // its records were appended to the list
    Unparsed, // a frame that gives no record: it stays in the log and is counted
};

// Appends the records of the logged text (source, ":", the frame escaped) received at
// `arrival` ("YYYY-MM-DD hh:mm:ss") to `out`.
LoggedKind RecordsOfLogged(std::string_view arrival, std::string_view text, RecordBatch& out);
LoggedKind RecordsOfLogged(std::string_view arrival, std::string_view text, std::vector<StoredRecord>& out);

} // namespace centre
