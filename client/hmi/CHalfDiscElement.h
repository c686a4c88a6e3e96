// What the two half-disc gauges share (CPie, CRainbowFan): the newest reading alone, a scale of
// nineteen ticks over 180 degrees from the minimum at the left to the maximum at the right,
// and a needle in the alarm colour of the reading.
#pragma once

#include "client/hmi/CAnalogElement.h"
#include "client/hmi/ElementGeometry.h"

#include <string>

class CHalfDiscElement : public CAnalogElement {
public:
    void UpdateFromChannel(int listIndex) override { TakeNewestPoint(listIndex); }
    void Draw(plat::Dc& dc) override;

    plat::Rect m_clientRect;
    HalfDiscLayout m_disc{};

protected:
    void Paint(plat::Dc& dc) override;
    // The alarm ranges and the rim, under the ticks.
    virtual void DrawRanges(plat::Dc& dc, double highAngle, double lowAngle) = 0;
    // The text of the tick at `value`.
    virtual std::string TickText(double value) const = 0;
    // Whether an element of at most 5000 square pixels loses its scale and alarm background.
    virtual bool DropsSmallScale() const { return false; }
    // Whether Draw leaves the background mode transparent.
    virtual bool EndsTransparent() const { return true; }

    // The two radial points of a span of the disc, `from` to `to` degrees counter-clockwise,
    // held to the half disc; false for an empty span, which GDI would take as a whole circle.
    bool SpanEnds(double from, double to, QPoint& a, QPoint& b) const;
    // An arc of the disc over a span; nothing for an empty span.
    void DrawArc(plat::Dc& dc, int radius, double from, double to) const;

private:
    void DrawTick(plat::Dc& dc, double angle, const std::string& text) const;
    void DrawNeedle(plat::Dc& dc, double highAngle, double lowAngle) const;
};
