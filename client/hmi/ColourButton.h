// A push button that shows a colour as its background in every state, with its caption in grey,
// as the property dialogs' colour choices do.
#pragma once

#include "platform/gdi/Colour.h"

#include <QPushButton>

class ColourButton : public QPushButton {
public:
    explicit ColourButton(const QString& caption, QWidget* parent = nullptr);

    void SetColour(plat::COLORREF colour);
    plat::COLORREF Colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    plat::COLORREF m_colour = plat::RGB(255, 255, 255);
};
