// A button painted in the colour it stands for; its owner opens the colour chooser on a click.
#pragma once

#include "platform/gdi/Colour.h"

#include <QAbstractButton>

class CColourButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CColourButton(QWidget* parent = nullptr);

    void SetColour(plat::COLORREF colour);
    plat::COLORREF Colour() const { return m_colour; }
    QSize sizeHint() const override { return QSize(40, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    plat::COLORREF m_colour = plat::RGB(255, 255, 255);
};
