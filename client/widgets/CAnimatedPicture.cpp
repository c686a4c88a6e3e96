/*
 * Turns picture bytes into a canvas that paintEvent copies to the widget. LoadData clears the old
 * picture, fills either m_still or m_frames, and ends in MakeCanvas, which sets m_ready; until
 * then Start refuses to run. For several frames, Start draws the first and arms the timer, and
 * each AdvanceFrame disposes of the frame on show, draws the next and arms the timer again. The
 * canvas carries over from frame to frame, so a frame needs to cover just the part that changes.
 */
#include "client/widgets/CAnimatedPicture.h"

#include "client/widgets/GifDecoder.h"
#include "platform/gdi/Resources.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

CAnimatedPicture::CAnimatedPicture(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    // Each frame has its own delay, so the timer fires once and ScheduleFrame starts it anew for
    // the next frame.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CAnimatedPicture::AdvanceFrame);
}

CAnimatedPicture::~CAnimatedPicture() {
    StopAnimation();
    Clear();
}

bool CAnimatedPicture::LoadFromResource(int id) {
    std::string bytes;
    if (!plat::LoadResourceData("CARTOON", id, bytes))
        return false;
    return LoadData(bytes);
}

bool CAnimatedPicture::IsAnimating() const {
    return m_timer->isActive();
}

void CAnimatedPicture::Clear() {
    StopAnimation();
    m_still = QImage();
    m_frames.clear();
    m_canvas = QImage();
    m_saved = QImage();
    m_width = m_height = 0;
    m_isGif = false;
    m_ready = false;
    m_current = 0;
    m_background = Qt::white;
}

bool CAnimatedPicture::LoadData(const char* data, std::size_t size) {
    Clear();
    if (!data || size == 0)
        return false;
    std::string bytes(data, size);
    // Set before decoding, so after a GIF that fails to load IsGif is true while IsReady is false.
    m_isGif = size >= 3 && bytes.compare(0, 3, "GIF") == 0;

    if (!m_isGif) {
        QImage image = QImage::fromData(reinterpret_cast<const uchar*>(data), static_cast<int>(size));
        if (image.isNull())
            return false;
        // Shown at its physical size on this screen; a bitmap carries the screen's own.
        double screenDpi = 96.0;
        if (auto* screen = QGuiApplication::primaryScreen())
            screenDpi = screen->logicalDotsPerInchX();
        int w = image.width(), h = image.height();
        // Example at 96 dpi: 300 pixels at 11811 dots per metre give 300 * 100000 / 11811 = 2540
        // hundredths of a millimetre, and 2540 * 96 / 2540 = 96 pixels. Images without a stored
        // density keep their pixel size.
        if (bytes.compare(0, 2, "BM") != 0 && image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
            // hundredths of a millimetre, then pixels at the screen's resolution (truncated)
            long long himetricX = static_cast<long long>(image.width()) * 100000 / image.dotsPerMeterX();
            long long himetricY = static_cast<long long>(image.height()) * 100000 / image.dotsPerMeterY();
            w = static_cast<int>(himetricX * static_cast<long long>(screenDpi) / 2540);
            h = static_cast<int>(himetricY * static_cast<long long>(screenDpi) / 2540);
        }
        // The truncating divisions can bring a tiny, very dense image down to 0 pixels, which
        // counts as a failed load.
        if (w <= 0 || h <= 0)
            return false;
        m_still = image.convertToFormat(QImage::Format_ARGB32).scaled(w, h);
        m_width = w;
        m_height = h;
        MakeCanvas();
        return true;
    }

    GifDecoder gif;
    if (!gif.Parse(bytes) || gif.Frames().empty())
        return false;
    m_width = gif.Width();
    m_height = gif.Height();
    // The sides are widened before they are multiplied, so the product is not computed in int; the
    // positive check comes first because a negative side would turn into a huge unsigned number.
    if (m_width <= 0 || m_height <= 0 ||
        static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) > GifDecoder::kMaxPixels)
        return false;

    // A GIF of one frame is kept as a still picture: m_frames stays empty, FrameCount gives 0 and
    // no timer runs. The frame may be smaller than the GIF's area, so it is placed at its offset
    // on a transparent image of the full size.
    if (gif.Frames().size() == 1) {
        QImage frame = gif.DecodeFrame(0);
        if (frame.isNull())
            return false;
        const GifFrameInfo& f = gif.Frames().front();
        m_still = QImage(m_width, m_height, QImage::Format_ARGB32);
        m_still.fill(Qt::transparent);
        QPainter p(&m_still);
        p.drawImage(QPoint(f.left, f.top), frame);
        p.end();
        MakeCanvas();
        return true;
    }

    // Indexes into m_frames count decoded frames: if the second of three fails, m_frames[1] holds
    // the third. If a single frame is left, Start draws it without arming the timer.
    for (std::size_t i = 0; i < gif.Frames().size(); ++i) {
        QImage picture = gif.DecodeFrame(i);
        if (picture.isNull())
            continue; // a frame that does not decode is left out
        const GifFrameInfo& f = gif.Frames()[i];
        Frame frame;
        frame.picture = picture;
        frame.width = f.width;
        frame.height = f.height;
        frame.left = f.left;
        frame.top = f.top;
        frame.delay = f.delay;
        frame.disposal = f.disposal;
        m_frames.push_back(std::move(frame));
    }
    if (m_frames.empty())
        return false;
    MakeCanvas();
    return true;
}

// Needs m_width and m_height set and positive. The canvas starts in the window colour, while
// m_background, used for disposal 2 and at each new round, is the button colour.
void CAnimatedPicture::MakeCanvas() {
    resize(m_width, m_height);
    m_canvas = QImage(m_width, m_height, QImage::Format_RGB32);
    m_background = palette().color(QPalette::Button);
    m_canvas.fill(palette().color(QPalette::Window));
    m_ready = true;
}

bool CAnimatedPicture::Start() {
    if (!m_ready)
        return false;
    if (m_isGif && m_frames.size() > 1) {
        StopAnimation();
        m_current = 0;
        DrawFrame(0);
        ScheduleFrame(0);
        return true;
    }
    // Transparent parts of the still picture let the canvas's window colour show through.
    if (!m_still.isNull()) {
        QPainter p(&m_canvas);
        p.drawImage(QPoint(0, 0), m_still);
    } else if (!m_frames.empty()) {
        DrawFrame(0);
    }
    update();
    return true;
}

// Leaves the canvas and m_current as they are, so the frame on show stays visible.
void CAnimatedPicture::StopAnimation() {
    if (m_timer)
        m_timer->stop();
}

void CAnimatedPicture::DrawFrame(std::size_t index) {
    const Frame& f = m_frames[index];
    const QRect area(f.left, f.top, f.width, f.height);
    // The area must be saved before the frame is drawn over it; AdvanceFrame puts it back when
    // this frame's time is up.
    if (f.disposal == 3)
        m_saved = m_canvas.copy(area);
    QPainter p(&m_canvas);
    p.drawImage(area.topLeft(), f.picture);
    p.end();
    update();
}

void CAnimatedPicture::ScheduleFrame(std::size_t index) {
    // FrameDelayMs turns a delay of 5 into 50 ms, but 4 or less into 100 ms.
    m_timer->start(FrameDelayMs(m_frames[index].delay));
}

void CAnimatedPicture::AdvanceFrame() {
    // The timer is not the sole caller, so a call without an animation must do nothing; the index
    // below relies on this check.
    if (!m_ready || m_frames.size() < 2)
        return;
    const Frame& f = m_frames[m_current];
    const QRect area(f.left, f.top, f.width, f.height);
    // The old frame is disposed of before m_current moves on, because its own disposal decides
    // what the next frame is drawn over. Disposal 2 paints its area in the background colour, 3
    // restores the saved pixels, and other values leave the frame in place.
    if (f.disposal == 2) {
        QPainter p(&m_canvas);
        p.fillRect(area, m_background);
    } else if (f.disposal == 3 && !m_saved.isNull()) {
        QPainter p(&m_canvas);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(area.topLeft(), m_saved);
    }
    ++m_current;
    // With three frames, m_current goes from 2 to 3, so the canvas is wiped and frame 0 follows.
    // The rounds repeat until StopAnimation or Clear.
    if (m_current >= m_frames.size()) {
        m_canvas.fill(m_background);
        m_current = 0;
    }
    DrawFrame(m_current);
    ScheduleFrame(m_current);
}

void CAnimatedPicture::paintEvent(QPaintEvent*) {
    if (m_canvas.isNull())
        return;
    QPainter p(this);
    p.drawImage(QRect(0, 0, m_width, m_height), m_canvas);
}
