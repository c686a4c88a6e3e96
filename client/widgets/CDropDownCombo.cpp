/*
 * Runs onDropDown before the base class opens the list, so items the handler adds already show; an
 * empty handler is skipped.
 */
#include "client/widgets/CDropDownCombo.h"

CDropDownCombo::CDropDownCombo(std::function<void()> handler, bool editable, QWidget* parent)
    : QComboBox(parent), onDropDown(std::move(handler)) {
    setEditable(editable);
}

void CDropDownCombo::showPopup() {
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}
