// One descriptor held in reserve. When the process has run out of descriptors, releasing it
// lets exactly one open or accept succeed (to write a record, or to take a connection and close
// it at once) instead of failing or spinning; Restore() takes the reserve back afterwards.
#pragma once

namespace plat {

class SpareDescriptor {
public:
    SpareDescriptor();
    ~SpareDescriptor();
    SpareDescriptor(const SpareDescriptor&) = delete;
    SpareDescriptor& operator=(const SpareDescriptor&) = delete;

    bool Held() const { return m_fd >= 0; }
    // Frees the reserve; false when there was none to free.
    bool Release();
    // Takes a reserve again; false while no descriptor is free.
    bool Restore();

private:
    int m_fd = -1;
};

// True for the errors that mean "no descriptor left" (for the process or the whole system).
bool IsOutOfDescriptors(int error);

} // namespace plat
