/*
 * The reserve is an open /dev/null; a negative m_fd means none is held, so repeated calls to
 * Release or Restore do nothing more.
 */
#include "platform/system/SpareDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

SpareDescriptor::SpareDescriptor() {
    Restore();
}

SpareDescriptor::~SpareDescriptor() {
    Release();
}

bool SpareDescriptor::Release() {
    if (m_fd < 0)
        return false;
    ::close(m_fd);
    // Keeps a second Release from closing a reused number.
    m_fd = -1;
    return true;
}

bool SpareDescriptor::Restore() {
    if (m_fd < 0)
        m_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return m_fd >= 0;
}

bool IsOutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

} // namespace plat
