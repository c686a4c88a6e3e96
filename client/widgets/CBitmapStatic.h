// A static control that shows one of four pictures chosen by its state: the page badges
// (Page 1, Page 2, Page 3) and the logo.
#pragma once

#include <QImage>
#include <QWidget>

class CBitmapStatic : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapStatic(QWidget* parent = nullptr);

    // The picture of a state; 0 for a state that shows nothing.
    static int ResourceForState(int state);
    QSize sizeHint() const override;

    int m_state = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
    int m_loadedState = -1;
};
