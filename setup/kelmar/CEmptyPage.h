// A page of the wizard whose controls another part of the tool provides; like every page it
// swallows Enter and Escape, so it never closes itself.
#pragma once

#include "platform/ui/Window.h"

class CEmptyPage : public plat::Dialog {
    Q_OBJECT
public:
    using plat::Dialog::Dialog;
    void OnOK() override {}
    void OnCancel() override {}
};
