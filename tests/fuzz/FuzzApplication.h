// What the fuzz targets that build windows share: one offscreen application for the run, a
// prompt service that answers every box at once, and the system font library's pattern caches,
// which it keeps for the life of the process, not taken for leaks.
#pragma once

#include "platform/ui/ScriptedPrompts.h"

#include <QApplication>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace fuzzapp {

inline plat::ScriptedPrompts& Start(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: at exit its windows would go after the thread storage they need.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    static plat::ScriptedPrompts prompts;
    return prompts;
}

} // namespace fuzzapp
