// Group boxes drawn as the dialogs of the programs have them: a frame line and a title, the
// inside left to the window's own background colour (the style's shaded panel would tint it).
#pragma once

#include <QProxyStyle>

namespace plat {

class GroupBoxStyle : public QProxyStyle {
    Q_OBJECT
public:
    // One for the process, over the application's style; made on first use.
    static GroupBoxStyle* Instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // The frame line stops either side of the title, as a dialog's group box has it.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    GroupBoxStyle() = default;
};

} // namespace plat
