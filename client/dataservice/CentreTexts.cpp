/*
 * Turns numeric codes into text for the user by scanning small constant tables. A failed socket
 * call on a POSIX system takes two steps: SocketErrorCode maps errno to the Windows Sockets
 * number, and SocketErrorText maps that number to its text. QueryReplyText stands apart from them
 * and reads fixed positions of a service reply. The tables are constant and nothing else is kept
 * between calls, so the functions can be called in any order.
 */
#include "client/dataservice/CentreTexts.h"

#include <cerrno>
#include <utility>

// Reads the reply by position after the five-character prefix: two characters at 5, a
// four-character code at 7 and a two-character tail at 11. The tests run in that order and the
// first match wins. "T517T00002100" has "00" at 5, which is not "01", then "0021" at 7, and so
// gives "Database Connection Error." without its tail being looked at.
std::string QueryReplyText(const std::string& text) {
    if (text.rfind("T517T", 0) != 0)
        return text;
    // std::string::substr throws when the start lies past the end. The length test turns that case
    // into an empty field, so a reply cut short matches no code and comes back unchanged at the
    // end.
    auto at = [&](std::size_t from, std::size_t count) {
        return from < text.size() ? text.substr(from, count) : std::string();
    };
    // Tested before the table, so "01" here decides the message whatever code follows it.
    if (at(5, 2) == "01")
        return "Command Error.";
    static const std::pair<const char*, const char*> codes[] = {
        {"0001", "Unknown Error."},
        {"0002", "Command Error."},
        {"0003", "Command value Error."},
        {"0020", "Database operation Error."},
        {"0021", "Database Connection Error."},
        {"0022", "Database Table Access Error."},
        {"0030", "User does not exist or password Error."},
    };
    const std::string code = at(7, 4);
    for (const auto& [key, message] : codes)
        if (code == key)
            return message;
    // Reached only when the code is not in the table, so an error code takes precedence over the
    // tail. "T517T02999900" gives "No content output." through its last two characters.
    const std::string tail = at(11, 2);
    if (tail == "00")
        return "No content output.";
    // An empty result here means there is nothing to show, unlike the last return, which hands
    // back a reply that no rule recognised.
    if (tail == "01" || tail == "02" || tail == "03")
        return std::string();
    return text;
}

// The texts go out exactly as stored. Several begin with a tab or end with a blank, so code that
// compares or aligns them has to allow for that.
std::string SocketErrorText(int code) {
    static const std::pair<int, const char*> texts[] = {
        {0, "Socket error 0 - Directly send error"},
        {10004, "Socket error 10004 - Interrupted function call"},
        {10013, "Socket error 10013 - Permission denied "},
        {10014, "Socket error 10014 - Bad address"},
        {10022, "Socket error 10022 - Invalid argument"},
        {10024, "Socket error 10024 - Too many open files"},
        {10035, "Socket error 10035 - Resource temporarily unavailable "},
        {10036, "Socket error 10036 - Operation now in progress"},
        {10037, "Socket error 10037 - Operation already in progress"},
        {10038, "Socket error 10038 - Socket operation on non-socket "},
        {10039, "Socket error 10039 - Destination address required "},
        {10040, "Socket error 10040 - Message too long "},
        {10041, "Socket error 10041 - Protocol wrong type for socket"},
        {10042, "Socket error 10042 - Bad protocol option "},
        {10043, "Socket error 10043 - Protocol not supported"},
        {10044, "Socket error 10044 - Socket type not supported "},
        {10045, "Socket error 10045 - Operation not supported "},
        {10046, "Socket error 10046 - Protocol family not supported"},
        {10047, "Socket error 10047 - Address family not supported by protocol family "},
        {10048, "Socket error 10048 - Address already in use"},
        {10049, "Socket error 10049 - Cannot assign requested address "},
        {10050, "Socket error 10050 - Network is down"},
        {10051, "Socket error 10051 - Network is unreachable"},
        {10052, "Socket error 10052 - Network dropped connection on reset"},
        {10053, "\tSocket error 10053 - Software caused connection abort "},
        {10054, "\tSocket error 10054 - Connection reset by peer "},
        {10055, "\tSocket error 10055 - No buffer space available "},
        {10056, "\tSocket error 10056 - Socket is already connected "},
        {10057, "\tSocket error 10057 - Socket is not connected "},
        {10058, "\tSocket error 10058 - Cannot send after socket shutdown "},
        {10060, "\tSocket error 10060 - Connection timed out "},
        {10061, "\tSocket error 10061 - Connection refused "},
        {10064, "\tSocket error 10064 - Host is down "},
        {10065, "\tSocket error 10065 - No route to host "},
        {10067, "\tSocket error 10067 - Too many processes "},
        {10091, "\tSocket error 10091 - Network subsystem is unavailable "},
        {10092, "\tSocket error 10092 - WINSOCK.DLL version out of range "},
        {10093, "\tSocket error 10093 - Successful WSAStartup not yet performed "},
        {10094, "\tSocket error 10094 - Graceful shutdown in progress "},
        {11001, "\tSocket error 11001 - Host not found "},
        {11002, "\tSocket error 11002 - Non-authoritative host not found"},
        {11003, "\tSocket error 11003 - This is a non-recoverable error "},
        {11004, "\tSocket error 11004 - Valid name, no data record of requested type"},
    };
    for (const auto& [number, text] : texts)
        if (number == code)
            return text;
    return std::string();
}

// The table uses the errno names because their values differ between systems. ECONNREFUSED gives
// 10061, for which SocketErrorText returns the "Connection refused" text. An errno without an
// entry gives 0, and 0 has a text of its own in SocketErrorText, so chaining the two functions
// yields the "Directly send error" text for it and not an empty string.
int SocketErrorCode(int posixError) {
    static const std::pair<int, int> codes[] = {
        {EINTR, 10004},        {EACCES, 10013},          {EFAULT, 10014},        {EINVAL, 10022},
        {EMFILE, 10024},       {EAGAIN, 10035},          {EINPROGRESS, 10036},   {EALREADY, 10037},
        {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},      {EPROTOTYPE, 10041},
        {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046},
        {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},
        {ENETUNREACH, 10051},  {ENETRESET, 10052},       {ECONNABORTED, 10053},  {ECONNRESET, 10054},
        {ENOBUFS, 10055},      {EISCONN, 10056},         {ENOTCONN, 10057},      {ESHUTDOWN, 10058},
        {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},    {EHOSTDOWN, 10064},     {EHOSTUNREACH, 10065},
    };
    for (const auto& [posix, code] : codes)
        if (posix == posixError)
            return code;
    return 0;
}
