/*
 * Draws the scanner overlay and drives its moving line: scanRect() derives the square frame from
 * the bounds and the style, draw() paints the surround, the frame line and the corner marks around
 * it, and layoutSubviews() puts the busy box in the middle of the frame. The line's place is a
 * function of the time on the run loop's clock since startScanAnimation(), so each timer tick and
 * each layout set it again from the clock instead of stepping it. The timer holds the view weakly
 * and is invalidated on stop and in the destructor.
 */
#include "platform/ui/ScanView.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// About thirty steps a second: smooth enough for a line, cheap for the loop.
constexpr double kLineStep = 1.0 / 30;
// The busy box: the spinner at its top, the label below it.
constexpr double kBusyHeight = 70;

// Without a run loop this is 0, so the elapsed time is 0 and the line stays at the frame's top.
double nowSeconds() {
    auto* loop = core::RunLoop::currentOrNull();
    return loop ? core::toSeconds(loop->now().time_since_epoch()) : 0;
}

} // namespace

ScanView::ScanView(const Rect& frame, ScanViewStyle style) : View(frame), m_style(std::move(style)) {
    setBackgroundColor(Color::clear());
    m_line = ImageView::create();
    // Without a name the line has no picture.
    if (!m_style.animationImageName.empty())
        m_line->setImage(graphics::Image::named(m_style.animationImageName));
    // Shown only while the scan animation runs.
    m_line->setHidden(true);
    addSubview(m_line);

    m_busy = View::create();
    m_busy->setHidden(true);
    m_busy->setUserInteractionEnabled(false);
    m_spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
    m_busy->addSubview(m_spinner);
    m_busyLabel = Label::create();
    m_busyLabel->setTextColor(Color::white());
    m_busyLabel->setTextAlignment(TextAlignment::Center);
    m_busyLabel->setFont(graphics::Font::systemFont(15));
    m_busy->addSubview(m_busyLabel);
    addSubview(m_busy);
    // The busy box, spinner and label get their frames in layoutSubviews(), before they are first
    // shown.
    setNeedsLayout();
}

ScanView::~ScanView() {
    // The timer repeats, so it is stopped here rather than left to fire for a view that is gone.
    if (m_timer) m_timer->invalidate();
}

Rect ScanView::scanRect() const {
    const Rect b = bounds();
    // Never negative: in a 320 x 568 view with inset 60 the frame is 200 x 200 at x 60, y 284 -
    // 100 - 44 = 140.
    const double side = std::max(0.0, b.width() - 2 * m_style.frameInset);
    return {b.minX() + m_style.frameInset, b.midY() - side / 2 - m_style.centerUpOffset, side, side};
}

void ScanView::showBusy(const std::string& text) {
    m_busyLabel->setText(text);
    m_spinner->startAnimating();
    m_busy->setHidden(false);
    // The line is a subview too; bringing the busy box to the front keeps the line from covering
    // it.
    bringSubviewToFront(m_busy.get());
}

void ScanView::hideBusy() {
    m_spinner->stopAnimating();
    m_busy->setHidden(true);
}

bool ScanView::isBusy() const {
    return !m_busy->isHidden();
}

std::string ScanView::busyText() const {
    // Empty while the busy box is hidden.
    return isBusy() ? m_busyLabel->text() : std::string();
}

void ScanView::startScanAnimation() {
    // Does nothing when the style has no animation or the line already moves; a restart needs
    // stopScanAnimation() first.
    if (m_style.animation == ScanViewStyle::Animation::None || m_timer) return;
    m_lineStart = nowSeconds();
    m_line->setHidden(false);
    placeLine();
    // The timer holds the view only weakly, so it does not keep the view alive.
    std::weak_ptr<View> weak = sharedOrNull();
    m_timer = core::Timer::scheduled(core::seconds(kLineStep), true, weak, [weak](core::Timer&) {
        // The cast holds because the weak pointer came from this ScanView.
        if (auto self = std::static_pointer_cast<ScanView>(weak.lock())) self->placeLine();
    });
}

void ScanView::stopScanAnimation() {
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    // Also hides the line when nothing was animating.
    m_line->setHidden(true);
}

void ScanView::placeLine() {
    const Rect r = scanRect();
    // A 200-point frame and the 12-point line leave 188 points of travel.
    const double travel = std::max(0.0, r.height() - kLineHeight);
    // Down in the first half of the period, back up in the second.
    const double phase = std::fmod(std::max(0.0, nowSeconds() - m_lineStart), kLinePeriod) / kLinePeriod;
    // A triangle wave: phase 0.25 and 0.75 both give along 0.5 (y = minY + 94 for a 200-point
    // frame), and phase 0.5 puts the line at the bottom.
    const double along = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
    m_line->setFrame({r.minX(), r.minY() + travel * along, r.width(), kLineHeight});
}

void ScanView::layoutSubviews() {
    const Rect r = scanRect();
    // The 70-point box is centred on the frame's middle.
    m_busy->setFrame({r.minX(), r.midY() - kBusyHeight / 2, r.width(), kBusyHeight});
    const Size spinner = m_spinner->sizeThatFits({});
    // Coordinates here are inside the busy box: the spinner is centred at its top.
    m_spinner->setFrame({(r.width() - spinner.width) / 2, 0, spinner.width, spinner.height});
    // The label takes the rest of the box below an 8-point gap.
    m_busyLabel->setFrame({0, spinner.height + 8, r.width(), kBusyHeight - spinner.height - 8});
    // A new frame moves the line with it.
    if (isScanAnimating()) placeLine();
}

void ScanView::draw(graphics::Painter& painter) const {
    const Rect b = bounds();
    const Rect r = scanRect();
    // The surround: above, below, left and right of the frame.
    painter.fillRect({b.minX(), b.minY(), b.width(), r.minY() - b.minY()}, m_style.surroundColor);
    painter.fillRect({b.minX(), r.maxY(), b.width(), b.maxY() - r.maxY()}, m_style.surroundColor);
    painter.fillRect({b.minX(), r.minY(), r.minX() - b.minX(), r.height()}, m_style.surroundColor);
    painter.fillRect({r.maxX(), r.minY(), b.maxX() - r.maxX(), r.height()}, m_style.surroundColor);
    painter.strokeRect(r, m_style.frameColor, 1);

    // How far each mark's centre line stands out from the frame line.
    const double w = m_style.cornerLineWidth;
    double out = 0;
    switch (m_style.cornerStyle) {
    case ScanViewStyle::CornerStyle::Inner:
        out = -w / 2;
        break;
    case ScanViewStyle::CornerStyle::Outer:
        out = w / 3;
        break;
    case ScanViewStyle::CornerStyle::On:
        out = 0;
        break;
    }
    // With line width 6: Inner puts the marks' outer edge on the frame line (left = minX), On
    // centres them on it (minX - 3), Outer moves them out to minX - 5.
    const double left = r.minX() - out - w / 2;
    const double right = r.maxX() + out + w / 2;
    const double top = r.minY() - out - w / 2;
    const double bottom = r.maxY() + out + w / 2;
    const double aw = m_style.cornerWidth;
    const double ah = m_style.cornerHeight;
    const Color& c = m_style.cornerColor;
    // Each corner gets a horizontal bar of cornerWidth and a vertical bar of cornerHeight that
    // overlap in the corner square; right and bottom bars are measured back from the outer edge.
    for (const bool atLeft : {true, false}) {
        for (const bool atTop : {true, false}) {
            const double x = atLeft ? left : right - aw;
            const double y = atTop ? top : bottom - w;
            painter.fillRect({x, y, aw, w}, c);
            const double vx = atLeft ? left : right - w;
            const double vy = atTop ? top : bottom - ah;
            painter.fillRect({vx, vy, w, ah}, c);
        }
    }
}

void ScanView::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    // Reported while the line's timer runs.
    if (isScanAnimating()) out.push_back("scanning");
}

} // namespace ui
