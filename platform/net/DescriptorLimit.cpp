/*
 * Copies the hard open-file limit into the soft one; a refused raise returns the old soft limit,
 * an unreadable limit -1.
 */
#include "platform/net/DescriptorLimit.h"

#include <sys/resource.h>

namespace plat {

long RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return static_cast<long>(limit.rlim_cur);
}

} // namespace plat
