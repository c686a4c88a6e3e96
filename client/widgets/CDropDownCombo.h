// A combo box that reports each opening of its list first, so its owner can fill it afresh.
#pragma once

#include <QComboBox>

#include <functional>

class CDropDownCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CDropDownCombo(std::function<void()> onDropDown = {}, bool editable = false,
                            QWidget* parent = nullptr);

    std::function<void()> onDropDown;
    void showPopup() override;
};
