// What the fuzz targets that build windows share: one offscreen application for the run, a
// prompt service that answers every box at once, and the system font library's pattern caches,
// which it keeps for the life of the process, not taken for leaks.
#pragma once

#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QApplication>

#include <cstdlib>
#include <string>

#include <unistd.h>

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

// A program folder of this process's own under /tmp, made the executable's folder, and the
// program's main window opened in it (never destroyed, as the application).
template <class Window> Window* OpenMainWindow(const std::string& name) {
    const std::string program = "/tmp/" + name + "_" + std::to_string(getpid());
    plat::CreateDirectory(program);
    plat::SetExeFolderForTest(program);
    auto* window = new Window;
    window->Create();
    return window;
}

} // namespace fuzzapp
