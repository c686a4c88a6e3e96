/*
 * Walks the bytes of a day file line by line and hands each pair of header and text line to the
 * taker. HeaderTime tells a header by its shape, and ReadLogRecords rests on it both to find a
 * record and to notice a header that has no text. The count returned lets a caller go on from
 * there once more bytes have come.
 */
#include "centre/log/LogRecords.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace centre {

namespace {
constexpr std::size_t kHeaderLength = 3 + 19 + 40; // "-->", the time, the dashes

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

std::string_view HeaderTime(std::string_view line) {
    if (line.size() != kHeaderLength || line.substr(0, 3) != "-->")
        return {};
    const std::string_view time = line.substr(3, 19);
    // Checks digits and separators but no ranges: a month 13 passes.
    static constexpr std::string_view shape = "dddd-dd-dd dd:dd:dd";
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !IsDigit(time[i]) : time[i] != shape[i])
            return {};
    if (line.find_first_not_of('-', 22) != std::string_view::npos)
        return {};
    return time;
}

std::time_t HeaderTimeValue(std::string_view arrival) {
    // This catches the empty view HeaderTime gives for other lines; the digits themselves are not
    // checked here.
    if (arrival.size() != 19)
        return -1;
    auto number = [&arrival](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (arrival[i] - '0');
        return value;
    };
    std::tm local{};
    local.tm_year = number(0, 4) - 1900;
    local.tm_mon = number(5, 2) - 1;
    local.tm_mday = number(8, 2);
    local.tm_hour = number(11, 2);
    local.tm_min = number(14, 2);
    local.tm_sec = number(17, 2);
    // Leaves it to mktime to find out whether daylight saving time holds at that local time.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::size_t ReadLogRecords(std::string_view bytes, const LogRecordTaker& take) {
    std::size_t read = 0;
    while (read < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", read);
        // A line whose CR LF has not come stays unread: the count returned stops at its start.
        if (end == std::string_view::npos)
            break;
        const std::string_view line = bytes.substr(read, end - read);
        const std::string_view arrival = HeaderTime(line);
        if (arrival.empty()) {
            read = end + 2; // the rest of a dump, or a line of no record
            continue;
        }
        const std::size_t textStart = end + 2;
        const std::size_t textEnd = bytes.find("\r\n", textStart);
        if (textEnd == std::string_view::npos)
            break; // its text has not come whole
        const std::string_view text = bytes.substr(textStart, textEnd - textStart);
        if (!HeaderTime(text).empty()) {
            read = textStart; // a header without a text: the next record begins here
            continue;
        }
        take(arrival, text);
        read = textEnd + 2;
    }
    return read;
}

int64_t FirstRecordTime(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // 62 bytes of header and its CR LF make 64; a file that gives fewer counts as having no record
    // yet.
    char head[kHeaderLength + 2];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof head) || head[kHeaderLength] != '\r')
        return 0;
    const std::time_t t = HeaderTimeValue(HeaderTime(std::string_view(head, kHeaderLength)));
    // A first line that is no header ends here as -1 and becomes 0.
    return t < 0 ? 0 : static_cast<int64_t>(t);
}

std::string_view LoggedFrame(std::string_view text) {
    // The source ends at its port's ")": an address holds none.
    const std::size_t close = text.find("):");
    if (close == std::string_view::npos)
        return {};
    // Steps over both characters of the mark: "a  (7):#ST1" gives "#ST1", and a text that goes on
    // with anything but "#ST" gives an empty view.
    const std::string_view frame = text.substr(close + 2);
    return frame.substr(0, 3) == "#ST" ? frame : std::string_view();
}

} // namespace centre
