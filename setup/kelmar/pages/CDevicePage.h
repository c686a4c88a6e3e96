// What every page of KelmarTool's wizard shares: Enter and Escape are swallowed so a page never
// closes itself, commands leave through the main window (WM_SETUP_REQUEST), refusals are message
// boxes, and the lamps and result pictures are one pair of images.
#pragma once

#include "platform/ui/Window.h"

#include <QPixmap>

#include <string>

class CDevicePage : public plat::Dialog {
    Q_OBJECT
public:
    // `mainWindow` receives the page's requests.
    explicit CDevicePage(plat::Window* mainWindow, QWidget* parent = nullptr);

    void OnOK() override {}
    void OnCancel() override {}

    plat::Window* MainWindow() const { return m_main; }
    bool LampLit(int id) const;

    // A lit (green) or unlit (grey) lamp.
    static QPixmap LampPixmap(bool lit);
    // The text would break the command's framing: a "#", ",", ";" or a line break in it.
    static bool BreaksFraming(const std::string& text);

protected:
    // A device command (request code 4) under `id`.
    void SendCommand(int id, const std::string& text);
    // A raw send (request code 11): link words and Wi-Fi module texts.
    void SendRaw(int id, const std::string& text);
    void Refuse(const std::string& text);
    // Refuses a typed value that the command framing cannot carry; true when refused.
    bool RefuseUnframable(const std::string& value, const std::string& fieldName);
    void SetLamp(int id, bool lit);

private:
    plat::Window* m_main;
};
