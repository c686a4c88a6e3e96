#include "centre/CTollmarkApp.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plat::SetAppName("Tollmere");
    centre::CTollmarkApp tollmark;
    tollmark.InitInstance();
    return 0;
}
