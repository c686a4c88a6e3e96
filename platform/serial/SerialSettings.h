// The settings text of a serial port, "baud,parity,data bits,stop bits" as in "9600,n,8,1".
#pragma once

#include <string>

struct termios;

namespace plat {

struct SerialSettings {
    int baud = 9600;
    char parity = 'n'; // n (none), e (even), o (odd), m (mark), s (space)
    int dataBits = 8;  // 5 to 8
    int stopBits = 1;  // 1 or 2

    // Parses a settings text; parity letters in either case, blanks around the fields allowed.
    // False with a reason in `error` for a malformed or unsupported text; `out` is then unchanged.
    static bool Parse(const std::string& text, SerialSettings& out, std::string* error = nullptr);
    // The canonical text, such as "9600,n,8,1".
    std::string ToString() const;
    // Raw mode with these settings: no line editing, no echo, no character translation.
    void ApplyTo(termios& tio) const;

    bool operator==(const SerialSettings&) const = default;
};

} // namespace plat
