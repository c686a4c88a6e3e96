// The property dialogs' colour choice: the client's colour button with its caption drawn in grey
// over the colour, in every state.
#pragma once

#include "client/widgets/CColourButton.h"

class ColourButton : public CColourButton {
public:
    explicit ColourButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
