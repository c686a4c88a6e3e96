// A picture control that shows its picture as large as the control allows without changing its
// proportions, centred: a control stretched by two different layout factors does not distort it.
#pragma once

#include <QImage>
#include <QLabel>

namespace plat {

class FittedPicture : public QLabel {
    Q_OBJECT
public:
    explicit FittedPicture(const QImage& picture = QImage(), QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }
    // Where the picture is drawn in the control.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace plat
