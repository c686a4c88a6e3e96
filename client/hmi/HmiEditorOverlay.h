// A pane over the host window that lets the pointer through and shows the page editor's hints
// and tracker above the element windows, following the host's size.
#pragma once

#include <QWidget>

#include <functional>

namespace plat {
class Dc;
}

class HmiEditorOverlay : public QWidget {
public:
    HmiEditorOverlay(QWidget* host, std::function<void(plat::Dc&)> paint);
    ~HmiEditorOverlay() override;

    // Shown above every element (the elements created since are raised above it otherwise).
    void ShowOnTop();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(plat::Dc&)> m_paint;
};
