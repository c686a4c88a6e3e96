// What the network benchmarks print and how they reach their servers: a row of figures for
// the program and the bare reference with their ratio, numbers in the C locale, loopback
// addresses and ports, requests to the loggers.
#pragma once

#include "bench/support/Loggers.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace bench {

void Row(const char* what, const std::string& program, const std::string& bare,
         const std::string& ratio = "");
// The header of the rows: the program's name over its column.
void RowHeader(const char* program, const char* bare = "bare server");
std::string Num(double v, const char* format = "%.0f");
// "p50 / p99" of two latencies in microseconds, shown in milliseconds.
std::string Latency(double p50Us, double p99Us);
std::string Ratio(double a, double b);

sockaddr_in Loopback(uint16_t port);
// A loopback port of `type` (SOCK_STREAM, SOCK_DGRAM) that was free a moment ago.
uint16_t FreePort(int type);

LoadRequest Request(LoadRequest::Kind kind, uint16_t port = 0, int count = 0, int firstId = 0,
                    double seconds = 0);

} // namespace bench
