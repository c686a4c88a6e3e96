// The "Reset Notice" dialog: OK (Reset Current Profile) or Cancel, as two picture buttons.
#pragma once

#include "platform/ui/Window.h"

class CDeleteSetup : public plat::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 259;

    explicit CDeleteSetup(QWidget* parent = nullptr);
    bool OnInitDialog() override;
};
