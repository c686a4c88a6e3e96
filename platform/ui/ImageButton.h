// An owner-drawn picture button: a normal picture and one shown while the mouse is over it,
// each drawn with one colour keyed out, stretched to the button. A text is drawn on top when
// no picture is set, so a missing picture still leaves a usable button.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPixmap>

namespace plat {

class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ImageButton(const QString& text = QString(), QWidget* parent = nullptr);

    // hover may be null: the normal picture then stays under the mouse.
    void SetImages(const QImage& normal, const QImage& hover, const QColor& transparent);
    void SetTooltipText(const QString& text) { setToolTip(text); }
    bool HasImage() const { return !m_normal.isNull(); }
    const QImage& NormalImage() const { return m_normalSource; }
    bool ShowsHoverPicture() const { return m_over && !m_hover.isNull(); }
    bool HasHoverPicture() const { return !m_hover.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static QPixmap Keyed(const QImage& image, const QColor& transparent);
    QImage m_normalSource;
    QPixmap m_normal;
    QPixmap m_hover;
    bool m_over = false;
};

} // namespace plat
