/*
 * Asks for a confirmation and does no reset itself: the two buttons lead to OnOK and OnCancel. The
 * constructor creates them under their command ids, and OnInitDialog finds them by those ids to
 * give them their pictures.
 */
#include "client/widgets/CDeleteSetup.h"

#include "platform/gdi/Resources.h"
#include "platform/ui/ImageButton.h"

CDeleteSetup::CDeleteSetup(QWidget* parent) : plat::Dialog(parent) {
    setWindowTitle(QStringLiteral("Reset Notice"));
    resize(Scaled(0, 0, 300, 80).size());
    AddControl(plat::IDOK, new plat::ImageButton(QStringLiteral("Reset Current Profile")),
               Scaled(20, 24, 160, 32));
    AddControl(plat::IDCANCEL, new plat::ImageButton(QStringLiteral("Cancel")), Scaled(196, 24, 84, 32));
    OnCommand(plat::IDOK, [this] { OnOK(); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
}

bool CDeleteSetup::OnInitDialog() {
    // ItemAs is tested for null, so a button that is not found is left without pictures and the
    // dialog still opens.
    if (auto* ok = ItemAs<plat::ImageButton>(plat::IDOK))
        ok->SetImages(plat::LoadBitmapResource(269), plat::LoadBitmapResource(270), Qt::black);
    if (auto* cancel = ItemAs<plat::ImageButton>(plat::IDCANCEL))
        cancel->SetImages(plat::LoadBitmapResource(266), plat::LoadBitmapResource(267), Qt::black);
    return true;
}
