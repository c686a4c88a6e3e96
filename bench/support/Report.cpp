/*
 * Turns figures into text and prints them in columns of fixed width, and fills in the addresses
 * and logger requests the benchmarks start from. Figures become strings before they reach Row, so
 * one column can hold a number, a pair or a dash.
 */
#include "bench/support/Report.h"

#include <arpa/inet.h>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

void Row(const char* what, const std::string& program, const std::string& bare, const std::string& ratio) {
    std::printf("  %-66s %18s %18s %8s\n", what, program.c_str(), bare.c_str(), ratio.c_str());
}

void RowHeader(const char* program, const char* bare) {
    Row("", program, bare, "ratio");
}

// `format` must take exactly one double; text beyond 63 characters is cut off.
std::string Num(double v, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// 1500 and 12340 microseconds give "1.50 / 12.34".
std::string Latency(double p50Us, double p99Us) {
    return Num(p50Us / 1000, "%.2f") + " / " + Num(p99Us / 1000, "%.2f");
}

std::string Ratio(double a, double b) {
    return b > 0 ? Num(a / b, "%.2f x") : std::string("-");
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

uint16_t FreePort(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    // Port 0 lets the kernel choose, and getsockname reads the choice back. The port is released
    // again on close, so the caller should bind it soon.
    sockaddr_in a = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

// `rate` and `answerTimeoutMs` keep their defaults; a caller that needs others sets them on the
// result.
LoadRequest Request(LoadRequest::Kind kind, uint16_t port, int count, int firstId, double seconds) {
    LoadRequest r;
    r.kind = kind;
    r.port = port;
    r.count = count;
    r.firstId = firstId;
    r.seconds = seconds;
    return r;
}

} // namespace bench
