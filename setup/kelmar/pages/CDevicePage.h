// A page of KelmarTool's wizard: commands leave through the main window (WM_SETUP_REQUEST),
// refusals are message boxes, and the layout pieces and lamps are the tools' shared ones.
#pragma once

#include "setup/common/CSetupPage.h"

#include <QPixmap>

#include <initializer_list>
#include <string>

class CDevicePage : public CSetupPage {
    Q_OBJECT
public:
    // `mainWindow` receives the page's requests.
    explicit CDevicePage(plat::Window* mainWindow, QWidget* parent = nullptr);

    plat::Window* MainWindow() const { return m_main; }
    bool LampLit(int id) const;

    // A lit (green) or unlit (grey) lamp; also the result picture of the main window.
    static QPixmap LampPixmap(bool lit);

protected:
    // A device command (request code 4) under `id`.
    void SendCommand(int id, const std::string& text);
    // A raw send (request code 11): link words and Wi-Fi module texts.
    void SendRaw(int id, const std::string& text);
    void Refuse(const std::string& text);
    // Refuses a typed value that the command framing cannot carry; true when refused.
    bool RefuseUnframable(const std::string& value, const std::string& fieldName);
    void SetLamp(int id, bool lit);
    // The layout pieces every page is made of.
    void AddText(const char* text, int x, int y, int width);
    void AddGroup(const char* title, const QRect& rect);
    void AddSetButton(int id, int x, int y);
    void AddChoices(int id, std::initializer_list<const char*> items, const QRect& rect);

private:
    plat::Window* m_main;
};
