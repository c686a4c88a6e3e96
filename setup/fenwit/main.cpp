/*
 * Starts Qt and runs InitInstance, whose result becomes the exit code.
 */
#include "platform/ui/Prompt.h"
#include "setup/fenwit/CKelvaro_SetupApp.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Comes after QApplication, which takes the user's locale on Unix: strtod and snprintf must
    // keep the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    plat::SetAppName("FenwitTool");
    CKelvaro_SetupApp fenwit;
    return fenwit.InitInstance() ? 0 : 1;
}
