#include "client/app/CDatalogClientApp.h"
#include "client/app/CDatalogClientDlg.h"
#include "platform/net/DescriptorLimit.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QFileInfo>

#include <clocale>

int main(int argc, char** argv) {
    // The passive link holds a descriptor for each logger connection.
    plat::RaiseDescriptorLimit();
    QApplication qapp(argc, argv);
    // Qt takes the process locale from the environment; numbers stay in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    plat::SetAppName(QFileInfo(QString::fromLocal8Bit(argv[0])).baseName().toStdString());
    CDatalogClientApp app;
    app.runMainWindow = [] {
        CDatalogClientDlg mainWindow;
        return mainWindow.DoModal();
    };
    return app.InitInstance();
}
