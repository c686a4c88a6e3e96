#include "centre/CTollmarkApp.h"
#include "centre/service/AccountCommand.h"
#include "platform/net/DescriptorLimit.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

#include <clocale>
#include <cstring>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    // Accounts of the data service are made from a shell, without a window.
    if (argc >= 2 && std::strcmp(argv[1], "--add-user") == 0) {
        if (argc != 3) {
            std::cerr << "usage: Tollmere --add-user NAME   (the password is read from standard input)\n";
            return 2;
        }
        return centre::AccountCommand::AddUser(argv[2], plat::GetExeFolder(), STDIN_FILENO, std::cerr);
    }
    // A descriptor for each logger connection: thousands of them, not the usual 1,024.
    plat::RaiseDescriptorLimit();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plat::SetAppName("Tollmere");
    centre::CTollmarkApp tollmark;
    tollmark.InitInstance();
    return 0;
}
