// How a port number ("COM3" is 3) finds its device file on this machine.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Serial devices present, in port order: /dev/ttyUSB*, then /dev/ttyACM*, then /dev/ttyS* (only those
// with a UART behind them), each group in natural order (ttyUSB2 before ttyUSB10).
std::vector<std::string> ListSerialDevices(const std::string& devFolder = "/dev");

// The device file of port n (from 1): the mapping "COMn=path" of section [Ports] in SerialPorts.ini
// in the program folder when there is one, else the n-th device of ListSerialDevices. Empty when
// the port has no device.
std::string SerialDeviceForPort(int port);

// "a2" < "a10": digit runs compare by value.
bool NaturalLess(const std::string& a, const std::string& b);

inline constexpr const char* SerialPortsIniName = "SerialPorts.ini";

} // namespace plat
