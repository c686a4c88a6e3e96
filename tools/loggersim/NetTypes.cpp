/*
 * Converts between civil dates and day counts, and gives the simulated loggers their frame times,
 * fault names and counter sums. Both validation and time arithmetic go through the same pair of
 * day-count functions: a date becomes a number of days since 1970-01-01 and is then turned back,
 * so month lengths and leap years are handled in one place. Nothing here keeps state.
 */
#include "tools/loggersim/NetTypes.h"

#include "shared/protocol/IntervalCode.h"

#include <cctype>
#include <ctime>

namespace loggersim {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
long long DaysFromCivil(int y, int m, int d) {
    // Counts the year from March, so the leap day falls last and month lengths follow one formula.
    // For 2024-02-29, y becomes 2023, era 5, yoe 23, doy 365 and doe 8765, giving day 19782.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe) + static_cast<int>(era * 400) + (m <= 2);
}

} // namespace

bool FrameTime::IsValid() const {
    if (year < 2000 || year > 2099 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    int y = 0, m = 0, d = 0;
    // The round trip rejects days the month does not have: 2023-02-30 comes back as 2023-03-02 and
    // no longer matches.
    CivilFromDays(DaysFromCivil(year, month, day), y, m, d);
    return y == year && m == month && d == day;
}

FrameTime FrameTime::AddSeconds(long long seconds) const {
    long long total =
        DaysFromCivil(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second + seconds;
    // Rounds down rather than towards zero, so the remainder stays within 0 to 86399 before 1970
    // too: a total of -1 gives day -1 and 23:59:59. The result is not range-checked, so a step
    // past 2099 yields a time that IsValid refuses.
    long long days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    long long rest = total - days * 86400;
    FrameTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

FrameTime LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FrameTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // tm_sec may be 60 in a leap second, which IsValid would refuse.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return t;
}

const char* NetFaultName(NetFault fault) {
    switch (fault) {
    case NetFault::None:
        return "NONE";
    case NetFault::NoAnswer:
        return "NOANSWER";
    case NetFault::SlowAnswer:
        return "SLOW";
    case NetFault::SplitFrame:
        return "SPLIT";
    case NetFault::TwoFrames:
        return "DOUBLE";
    case NetFault::Garbage:
        return "GARBAGE";
    case NetFault::SilentConnection:
        return "MUTE";
    }
    // Reached only by a value that is none of the enumerators.
    return "NONE";
}

bool ParseNetFault(const std::string& name, NetFault& fault) {
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // NetFaultName is the only spelling table, so "mute" finds SilentConnection through it. A new
    // fault must be added to this list as well, or its name is not recognised; without a match
    // `fault` keeps its old value.
    for (NetFault f : {NetFault::None, NetFault::NoAnswer, NetFault::SlowAnswer, NetFault::SplitFrame,
                       NetFault::TwoFrames, NetFault::Garbage, NetFault::SilentConnection}) {
        if (upper == NetFaultName(f)) {
            fault = f;
            return true;
        }
    }
    return false;
}

int IntervalSeconds(int intervalCode) {
    return IntervalCodeSeconds(intervalCode);
}

NetLoggerStats& NetLoggerStats::operator+=(const NetLoggerStats& o) {
    // Summed field by field: a counter added to the struct is missing from sums until it has a
    // line here.
    framesSent += o.framesSent;
    uploadsSent += o.uploadsSent;
    answersSent += o.answersSent;
    acksReceived += o.acksReceived;
    requestsRead += o.requestsRead;
    statusAnswered += o.statusAnswered;
    redeemAnswered += o.redeemAnswered;
    redeemEmpty += o.redeemEmpty;
    relaySucceeded += o.relaySucceeded;
    relayFailed += o.relayFailed;
    passwordErrors += o.passwordErrors;
    unknownRequests += o.unknownRequests;
    garbageSent += o.garbageSent;
    connectionsAccepted += o.connectionsAccepted;
    connectsMade += o.connectsMade;
    connectFailures += o.connectFailures;
    sendFailures += o.sendFailures;
    return *this;
}

} // namespace loggersim
