#include "centre/window/CTollmarkApp.h"
#include "platform/net/DescriptorLimit.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
    // A descriptor for each logger connection: thousands of them, not the usual 1,024.
    plat::RaiseDescriptorLimit();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plat::SetAppName("Tollmere");
    centre::CTollmarkApp tollmark;
    tollmark.InitInstance();
    return 0;
}
