/*
 * Captures the view once and saves that same image up to twice, so both files show the same
 * moment. If the first save fails, the user is told and never asked for a second place.
 */
#include "client/widgets/ViewSnapshot.h"

#include "platform/system/Capture.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QRect>

bool SaveImageAs(const QImage& image, const std::string& path) {
    const QString name = QString::fromStdString(path);
    QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
    // The suffix was lowered to match Qt's format names, so "A.PNG" is written as png.
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "jpeg";
    return !image.isNull() && image.save(name, format.constData());
}

void SaveViewSnapshot(QWidget* view, const std::string& fileName) {
    const QImage image = plat::CaptureWindow(view, QRect());
    const std::string path = plat::JoinPath(plat::GetExeFolder(), fileName);
    if (image.isNull() || !SaveImageAs(image, path)) {
        plat::MessageBox(view, image.isNull() ? "Save image fail. The view cannot be captured."
                                              : "Save image fail. " + path + " cannot be written.");
        return;
    }
    // Cancelling here is silent and leaves the first file in place.
    const auto chosen = plat::Prompts().SaveFile(view, "Save File", fileName, "Save File(*.jpeg)");
    if (!chosen)
        return;
    plat::MessageBox(view, SaveImageAs(image, *chosen) ? "Save image successfully." : "Save image fail.");
}
