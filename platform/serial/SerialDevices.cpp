/*
 * Finds the device file behind a port number. A mapping in the ini file wins; without one the
 * number indexes the list of devices found in the folder. That list is read anew on each call, so
 * plugging or unplugging an adapter can shift which device a number means. It is built one prefix
 * group after another, with NaturalLess ordering the names inside a group.
 */
#include "platform/serial/SerialDevices.h"

#include "platform/system/System.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>

namespace plat {

bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i] >= '0' && a[i] <= '9';
        const bool db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && a[ie] >= '0' && a[ie] <= '9')
                ++ie;
            while (je < b.size() && b[je] >= '0' && b[je] <= '9')
                ++je;
            // Compare the runs by value without converting: skip leading zeros, then length, then digits.
            std::size_t is = i, js = j;
            // The bound keeps the last digit, so "000" shrinks to "0" and not to nothing. For
            // "a007" and "a10" the runs become "7" and "10", and the shorter one is the smaller
            // number.
            while (is + 1 < ie && a[is] == '0')
                ++is;
            while (js + 1 < je && b[js] == '0')
                ++js;
            if (ie - is != je - js)
                return ie - is < je - js;
            const int c = a.compare(is, ie - is, b, js, je - js);
            if (c != 0)
                return c < 0;
            if (ie - i != je - j) // same value: fewer leading zeros first
                return ie - i < je - j;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // One string ran out with no difference found, so the one with less left sorts first; equal
    // strings give false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

namespace {

std::vector<std::string> DevicesWithPrefix(const std::string& devFolder, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(devFolder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            // The name must be longer than the prefix, because all_of over no characters is true
            // and a bare "ttyS" would pass.
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                            [](char c) { return c >= '0' && c <= '9'; }))
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

// The kernel creates ttyS placeholders whether or not a UART exists; its sysfs "type" is 0 for those.
bool HasUart(const std::string& name) {
    std::ifstream in("/sys/class/tty/" + name + "/type");
    int type = -1;
    if (!(in >> type))
        return true; // no serial-core attribute: take the device as it is
    return type != 0;
}

} // namespace

std::vector<std::string> ListSerialDevices(const std::string& devFolder) {
    std::vector<std::string> result;
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        // HasUart reads this machine's /sys, which tells nothing about names in another folder.
        const bool uartCheck = std::string(prefix) == "ttyS" && devFolder == "/dev";
        for (const std::string& name : DevicesWithPrefix(devFolder, prefix))
            if (!uartCheck || HasUart(name))
                result.push_back(devFolder + "/" + name);
    }
    return result;
}

std::string SerialDeviceForPort(int port) {
    if (port < 1)
        return {};
    const std::string ini = JoinPath(GetExeFolder(), SerialPortsIniName);
    if (FileExists(ini)) {
        const std::string mapped =
            GetPrivateProfileString("Ports", "COM" + std::to_string(port), "", ini, 4096);
        // A mapped path is returned without a check here that the device exists.
        if (!mapped.empty())
            return mapped;
    }
    const std::vector<std::string> devices = ListSerialDevices();
    // The early return for port < 1 keeps the cast and the subtraction from wrapping; port 3 takes
    // devices[2].
    if (static_cast<std::size_t>(port) <= devices.size())
        return devices[static_cast<std::size_t>(port) - 1];
    return {};
}

} // namespace plat
