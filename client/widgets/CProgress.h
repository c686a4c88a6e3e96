// The Live Check progress window: a message text and an animated picture, modeless. Closing it
// tells the main window, which takes the window down.
#pragma once

#include "client/records/ClientMessages.h"

#include "platform/ui/Window.h"

#include <string>

class CAnimatedPicture;

class CProgress : public plat::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 345;
    static constexpr int IDC_PROGRESS_BAR = 1038;
    static constexpr int IDC_MESSAGE = 1250;
    static constexpr int IDC_SECOND_TEXT = 1251;
    static constexpr int IDC_PICTURE = 1252;
    static constexpr int kPictureResource = 347;

    explicit CProgress(plat::Window* mainWindow = nullptr, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void SetMessage(const std::string& text);
    CAnimatedPicture* Picture() const { return m_picture; }

protected:
    void OnClose() override;

private:
    plat::Window* m_mainWindow;
    CAnimatedPicture* m_picture;
};
