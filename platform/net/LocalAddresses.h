// The machine's IPv4 addresses, read from its interfaces (not from the host name, which Debian
// resolves to 127.0.1.1).
#pragma once

#include <string>
#include <vector>

namespace plat {

// Dotted addresses of the interfaces that are up, in interface order, each once. Loopback
// addresses only when asked for.
std::vector<std::string> LocalIPv4Addresses(bool includeLoopback = false);

} // namespace plat
