/*
 * Starts the tool; the exit code is 0 when InitInstance returns true, otherwise 1.
 */
#include "platform/ui/Prompt.h"
#include "setup/kelmar/CKelvaro_SetupApp.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // On Unix QApplication takes over the user's locale, so the decimal point is reset after it is
    // built.
    std::setlocale(LC_NUMERIC, "C");
    plat::SetAppName("KelmarTool");
    CKelvaro_SetupApp kelmar;
    return kelmar.InitInstance() ? 0 : 1;
}
