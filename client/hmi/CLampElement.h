// What the four lamp kinds share: a 35 x 35 picture chosen by m_lampState and drawn with its
// pure black pixels transparent, the lamp property dialog and the lamp key set.
#pragma once

#include "client/hmi/CDrawElement.h"

#include <array>

class CLampElement : public CDrawElement {
public:
    // lampType: CSetiKOProperities::DigitalLamp or RelayLamp. The pictures of states 0, 1 and
    // 2 and of every other state (0: nothing is drawn).
    CLampElement(int lampType, const std::array<int, 4>& pictures);

    int EditProperties() override;
    void Draw(plat::Dc& dc) override;
    void ApplyElementProperties(ElementPropertyStrings strings) override;

    // The picture of a state; 0 draws nothing.
    int PictureOf(int lampState) const;
    int LampType() const { return m_lampType; }

protected:
    void Paint(plat::Dc& dc) override;

    plat::Rect m_drawRect;

private:
    int m_lampType;
    std::array<int, 4> m_pictures;
};
