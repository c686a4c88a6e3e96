// A picture control that shows a picture held in memory and plays the frames of an animated
// GIF. Frames are drawn on the UI thread by a single-shot timer with each frame's delay and
// disposal, so nothing outlives the control.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstddef>
#include <string>
#include <vector>

class QTimer;

class CAnimatedPicture : public QWidget {
    Q_OBJECT
public:
    explicit CAnimatedPicture(QWidget* parent = nullptr);
    ~CAnimatedPicture() override;

    // Resource `id` of type "CARTOON".
    bool LoadFromResource(int id);
    bool LoadData(const char* data, std::size_t size);
    bool LoadData(const std::string& bytes) { return LoadData(bytes.data(), bytes.size()); }
    bool Start();
    void StopAnimation();
    void Clear();

    // How long a frame stays, from its delay in hundredths of a second.
    static int FrameDelayMs(int hundredths) { return hundredths <= 4 ? 100 : hundredths * 10; }

    bool IsReady() const { return m_ready; }
    bool IsAnimating() const;
    bool IsGif() const { return m_isGif; }
    std::size_t FrameCount() const { return m_frames.size(); }
    std::size_t CurrentFrame() const { return m_current; }
    int FrameDelay(std::size_t i) const { return i < m_frames.size() ? m_frames[i].delay : 0; }
    int FrameDisposal(std::size_t i) const { return i < m_frames.size() ? m_frames[i].disposal : 0; }
    QSize PictureSize() const { return QSize(m_width, m_height); }
    const QImage& Canvas() const { return m_canvas; }
    QColor BackgroundColour() const { return m_background; }
    // The animation's step: disposes of the frame on show and draws the next. The timer calls
    // it; tests call it to step frames without waiting.
    void AdvanceFrame();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Frame {
        QImage picture;
        int width = 0, height = 0, left = 0, top = 0;
        int delay = 0;
        int disposal = 0;
    };
    void MakeCanvas();
    void DrawFrame(std::size_t index);
    void ScheduleFrame(std::size_t index);

    QImage m_still;
    std::vector<Frame> m_frames;
    QImage m_canvas;
    QImage m_saved; // the canvas under a frame with disposal 3
    int m_width = 0;
    int m_height = 0;
    QColor m_background = Qt::white;
    bool m_isGif = false;
    bool m_ready = false;
    std::size_t m_current = 0;
    QTimer* m_timer = nullptr;
};
