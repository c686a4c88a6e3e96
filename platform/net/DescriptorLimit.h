// The process's descriptor limit. A server of thousands of connections needs one descriptor
// for each: the programs raise the soft limit to the hard one at start.
#pragma once

namespace plat {

// Raises the soft limit on open descriptors to the hard limit; returns the soft limit now.
long RaiseDescriptorLimit();

} // namespace plat
