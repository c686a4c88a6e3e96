/*
 * Builds one picture button for each entry of the Buttons table and closes with the kind of the
 * button pressed. The constructor places and wires the buttons from the table, and OnInitDialog
 * walks the same table to load their pictures. ButtonOfKind gives both the same control id for a
 * kind, so a new kind needs a table entry and an id there.
 */
#include "client/hmi/CAddDlg.h"

#include "client/hmi/ElementKinds.h"
#include "client/hmi/HmiPictures.h"
#include "platform/gdi/Resources.h"
#include "platform/ui/ImageButton.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Kind and top-left corner of each button, in dialog units, row by row.
const struct {
    int kind, x, y;
} Buttons[] = {{1, 7, 9},    {14, 72, 9},  {3, 137, 9},    {4, 7, 49},   {5, 72, 49},   {6, 137, 49},
               {7, 7, 89},   {8, 72, 89},  {9, 137, 89},   {10, 7, 129}, {11, 72, 129}, {12, 137, 129},
               {13, 7, 169}, {2, 72, 169}, {15, 137, 169}, {16, 7, 209}, {17, 73, 209}};

} // namespace

int CAddDlg::ButtonOfKind(int kind) {
    if (kind >= 1 && kind <= 8)
        return 1000 + kind;
    if (kind >= 9 && kind <= 17)
        return 1015 + kind;
    return -1;
}

CAddDlg::CAddDlg(QWidget* parent) : plat::Dialog(parent) {
    QFont dialogFont(QStringLiteral("Calibri"));
    dialogFont.setPointSize(10);
    setFont(dialogFont);
    setWindowTitle(QStringLiteral("Select Chart Styles"));
    resize(plat::DialogUnitsToPixels(font(), 0, 0, 207, 256).size());
    for (const auto& b : Buttons) {
        const ElementKind* kind = FindElementKind(b.kind);
        const int id = ButtonOfKind(b.kind);
        AddControl(id, new plat::ImageButton(QString::fromUtf8(kind->className)),
                   plat::DialogUnitsToPixels(font(), b.x, b.y, 63, 31));
        // The kind is copied into the handler, which runs long after the loop has ended.
        OnCommand(id, [this, k = b.kind] {
            m_chosenKind = k;
            EndDialog(plat::IDOK);
        });
    }
}

bool CAddDlg::OnInitDialog() {
    // Clears the choice of an earlier run, so that closing without a button does not report it
    // again.
    m_chosenKind = -1;
    // Only a top-level chooser is moved; on a screen 1920 pixels wide starting at 0 its left edge
    // lands at 1438.
    if (isWindow()) {
        const QRect screen = plat::OwnerScreenRect(this);
        move(screen.left() + screen.width() - 482, screen.top() + 80);
    }
    for (const auto& b : Buttons) {
        // The pictures are numbered in kind order: kind 1 uses KindButton itself, kind 17
        // KindButton + 16.
        const QImage picture = plat::LoadBitmapResource(hmipic::KindButton + b.kind - 1);
        if (auto* button = ItemAs<plat::ImageButton>(ButtonOfKind(b.kind)))
            button->SetImages(picture, picture, Qt::white);
    }
    return true;
}
