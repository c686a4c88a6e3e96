// What the two alarm text pages share: a message slot of the logger is set with its text
// ("#SMS<slot>:0,<length>,<text>#") and read back ("#EMS:<slot>#", answered "<slot>->text").
#pragma once

#include "setup/kelmar/pages/CDevicePage.h"

#include <string>

class CAlarmTextPage : public CDevicePage {
    Q_OBJECT
public:
    static constexpr int Rows = 11;
    static constexpr int MaxText = 45;

    explicit CAlarmTextPage(plat::Window* mainWindow, QWidget* parent = nullptr);

protected:
    // A message text that can go out: not empty, at most 45 bytes, nothing that ends the command.
    bool TakeText(int editId, std::string& text);
    void SendSlotText(int slot, int commandId, int editId);
    void ReadSlot(int slot, int commandId);
    // The read answer's text into the edit of its slot, when the slot lies in [first, first+11).
    void ShowSlotText(const std::string& reply, int firstSlot, int (*editOfRow)(int row));
    void AddEditRow(int setId, int editId, int readId, int x, int y, int maxLength = MaxText);
};
