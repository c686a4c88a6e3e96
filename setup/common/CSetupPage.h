// A page of a setup tool: a child dialog that never closes itself. Key-downs of Enter and Escape
// are swallowed wherever the focus is on the page, so neither presses a button nor ends it.
#pragma once

#include "platform/ui/Window.h"

#include <string>

class QKeyEvent;
class QLabel;

class CSetupPage : public plat::Dialog {
    Q_OBJECT
public:
    explicit CSetupPage(QWidget* parent = nullptr);

    void OnOK() override {}
    void OnCancel() override {}

    // The common key filter: true for the key-downs that a page swallows.
    static bool SwallowsKey(const QKeyEvent& event);

    // The dialog font of the tools' templates ("Calibri" 10, served by Carlito).
    static QFont DialogFont();
    // A rectangle of the page's template, in dialog units of the dialog font.
    QRect Dlu(int x, int y, int w, int h) const;
    // A static text without an id of its own.
    QLabel* AddLabel(const std::string& text, const QRect& rect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
