// The data centre without a window or a display: the listener, the daily log, the store and the
// data service from the settings, one status line per event on standard error, until SIGTERM or
// SIGINT, which stop it cleanly (what waits is logged, what is logged is stored).
#pragma once

#include "centre/window/CentreSettings.h"

#include <cstdio>

namespace centre {

class HeadlessCentre {
public:
    explicit HeadlessCentre(CentreSettings settings, std::FILE* status = stderr);
    // Returns the exit code: 0 after a stop by signal, 1 when it could not start, 2 for settings
    // it cannot run with.
    int Run();

private:
    void Status(const std::string& line);

    CentreSettings m_settings;
    std::FILE* m_status;
};

} // namespace centre
