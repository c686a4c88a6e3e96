/*
 * Turns a settings text into checked values, back into text, and into termios flags. Parse()
 * splits at commas, checks the fields from left to right and stops at the first bad one; it fills
 * a local copy that reaches the caller only when all four pass. kRates serves twice: Parse()
 * accepts only the rates in it, and ApplyTo() looks up the termios constant there, so a new rate
 * needs just one new entry.
 */
#include "platform/serial/SerialSettings.h"

#include <termios.h>

#include <cctype>
#include <cstdio>
#include <vector>

namespace plat {

namespace {

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Plain decimal digits only: no sign, no blanks inside, no overflow.
bool ParseDigits(const std::string& s, int& value) {
    // Nine digits at most, so the largest result, 999999999, fits a 32-bit int. Leading zeros
    // count towards the nine.
    if (s.empty() || s.size() > 9)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

bool SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

// Only the rates that termios can set on every device.
struct Rate {
    int baud;
    speed_t speed;
};
constexpr Rate kRates[] = {{50, B50},         {75, B75},         {110, B110},        {134, B134},
                           {150, B150},       {200, B200},       {300, B300},        {600, B600},
                           {1200, B1200},     {1800, B1800},     {2400, B2400},      {4800, B4800},
                           {9600, B9600},     {19200, B19200},   {38400, B38400},    {57600, B57600},
                           {115200, B115200}, {230400, B230400}, {460800, B460800},  {500000, B500000},
                           {576000, B576000}, {921600, B921600}, {1000000, B1000000}};

} // namespace

bool SerialSettings::Parse(const std::string& text, SerialSettings& out, std::string* error) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        // The text after the last comma is a field too, so "9600,n,8,1," yields five fields, the
        // last one empty, and is refused.
        std::size_t comma = text.find(',', start);
        fields.push_back(
            Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (fields.size() != 4)
        return SetError(error, "serial settings need four fields (baud,parity,data bits,stop bits): \"" +
                                   text + "\"");

    SerialSettings s;
    if (!ParseDigits(fields[0], s.baud) || s.baud <= 0)
        return SetError(error, "invalid baud rate \"" + fields[0] + "\"");
    // Only the rates that termios can set on every device.
    bool known = false;
    for (const auto& r : kRates)
        known = known || r.baud == s.baud;
    if (!known)
        return SetError(error, "unsupported baud rate " + fields[0]);

    if (fields[1].size() != 1)
        return SetError(error, "invalid parity \"" + fields[1] + "\"");
    // tolower needs a value in unsigned char range, hence the cast. ApplyTo() compares with
    // lower-case letters only, so the letter is stored that way.
    s.parity = static_cast<char>(std::tolower(static_cast<unsigned char>(fields[1][0])));
    if (s.parity != 'n' && s.parity != 'e' && s.parity != 'o' && s.parity != 'm' && s.parity != 's')
        return SetError(error, "invalid parity \"" + fields[1] + "\"");

    if (!ParseDigits(fields[2], s.dataBits) || s.dataBits < 5 || s.dataBits > 8)
        return SetError(error, "invalid data bits \"" + fields[2] + "\"");

    if (!ParseDigits(fields[3], s.stopBits) || (s.stopBits != 1 && s.stopBits != 2))
        return SetError(error, "invalid stop bits \"" + fields[3] + "\"");

    out = s;
    return true;
}

std::string SerialSettings::ToString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%c,%d,%d", baud, parity, dataBits, stopBits);
    return buf;
}

void SerialSettings::ApplyTo(termios& tio) const {
    // Must come first: cfmakeraw itself sets eight data bits and turns parity off, which would
    // undo the choices below.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // Old flags are cleared before new ones are OR-ed in; otherwise the CS8 that cfmakeraw leaves
    // would swallow a CS7 added to it.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    switch (dataBits) {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    default:
        tio.c_cflag |= CS8;
        break;
    }
    switch (parity) {
    case 'e':
        tio.c_cflag |= PARENB;
        break;
    case 'o':
        tio.c_cflag |= PARENB | PARODD;
        break;
    // CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space).
    case 'm':
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 's':
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // With both at 0 a read returns at once with whatever is there, even 0 bytes;
    // SerialPort::DrainDevice() therefore does not take 0 alone as a hang-up.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // Stays in force when baud was set directly to a rate outside kRates; a parsed rate is always
    // found.
    speed_t speed = B9600;
    for (const auto& r : kRates)
        if (r.baud == baud)
            speed = r.speed;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
}

} // namespace plat
