/*
 * Scrolls by moving the bounds origin (the content offset) between limits that the content size,
 * insets and bounds set, and tells the refresh controls and the delegate of each move in
 * applyOffset(). Touches become a drag once they pass a threshold, and the lift ends it: a refresh
 * control pulled past its height starts refreshing, then the offset settles at a clamped or paged
 * target after kSettleDuration on the run loop. Animated offset and zoom changes are delayed the
 * same way, and a fresh m_animationToken from cancelAnimation() voids any step still waiting. A
 * view that cannot scroll passes its touches to the enclosing scroll view.
 */
#include "platform/ui/ScrollView.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/RefreshControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {
// How far a finger moves before the touch counts as scrolling rather than a tap.
constexpr double kDragThreshold = 10;

std::string formatPoint(Point p) {
    char buf[64];
    // %g gives the shortest form, e.g. "offset=0,-60".
    std::snprintf(buf, sizeof buf, "offset=%g,%g", p.x, p.y);
    return buf;
}
} // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    // Content outside the visible bounds is not drawn.
    setClipsToBounds(true);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size) {
    // An unchanged size neither places the controls again nor calls the hook.
    if (size == m_contentSize) return;
    m_contentSize = size;
    placeRefreshControls();
    contentSizeDidChange();
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    m_contentInset = insets;
    placeRefreshControls();
}

Point ScrollView::minContentOffset() const {
    // A top inset of 60 gives a min offset y of -60, showing 60 points above the content.
    return {-m_contentInset.left, -m_contentInset.top};
}

Point ScrollView::maxContentOffset() const {
    const Size b = bounds().size;
    // Content 1000 high in 568-point bounds with no insets gives max y 432; content 300 high gives
    // max y 0, the same as the min, so a short list cannot scroll.
    return {std::max(m_contentSize.width + m_contentInset.right - b.width, -m_contentInset.left),
            std::max(m_contentSize.height + m_contentInset.bottom - b.height, -m_contentInset.top)};
}

bool ScrollView::canScrollHorizontally() const {
    // alwaysBounce lets a view scroll even when its content fits.
    return m_alwaysBounceHorizontal ||
           m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().width();
}

bool ScrollView::canScrollVertically() const {
    return m_alwaysBounceVertical ||
           m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().height();
}

void ScrollView::applyOffset(Point offset) {
    Rect b = bounds();
    // An unchanged offset causes no layout and no callbacks.
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
    setNeedsLayout();
    contentOffsetDidChange();
    // The controls hear of the move before the delegate, so their state is current when the
    // delegate looks.
    if (m_header) m_header->scrollViewDidScroll(*this);
    if (m_footer) m_footer->scrollViewDidScroll(*this);
    if (auto delegate = scrollDelegate()) delegate->scrollViewDidScroll(*this);
}

void ScrollView::shiftContentOffset(Point delta) {
    // Moving the touch and drag start offsets with the content lets a drag in progress go on from
    // the shifted content instead of jumping back.
    m_touchStartOffset = {m_touchStartOffset.x + delta.x, m_touchStartOffset.y + delta.y};
    m_dragStartOffset = {m_dragStartOffset.x + delta.x, m_dragStartOffset.y + delta.y};
    applyOffset({contentOffset().x + delta.x, contentOffset().y + delta.y});
}

void ScrollView::cancelAnimation() {
    // Pending steps from afterSettle() and endDragging() hold weak pointers to the old token;
    // replacing it makes them do nothing.
    m_animationToken = std::make_shared<int>(0);
    m_decelerating = false;
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Animated only when the offset changes; the delegate hears of the end of the animation only
    // when the step ran after the delay.
    afterSettle(animated && offset != contentOffset(), [offset](ScrollView& view, bool later) {
        view.applyOffset(offset);
        if (!later) return;
        if (auto delegate = view.scrollDelegate()) delegate->scrollViewDidEndScrollingAnimation(view);
    });
}

void ScrollView::afterSettle(bool animated, std::function<void(ScrollView&, bool later)> step) {
    cancelAnimation();
    auto* loop = core::RunLoop::currentOrNull();
    auto self = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
    // Runs at once when not animated, without a run loop, or when the view has no shared owner.
    if (!animated || !loop || !self) {
        step(*this, false);
        return;
    }
    std::weak_ptr<ScrollView> weak = self;
    std::weak_ptr<int> token = m_animationToken;
    loop->after(core::seconds(kSettleDuration), [weak, token, step = std::move(step)] {
        auto view = weak.lock();
        // The step runs only if the view is alive and no cancel came after scheduling.
        if (view && !token.expired()) step(*view, true);
    });
}

bool ScrollView::applyZoom(double scale, Point offset) {
    auto delegate = scrollDelegate();
    auto zooming = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    if (!zooming) return false;
    // The upper bound is at least the minimum so the clamp's range stays valid: min 1 and max 0.5
    // give the range [1, 1].
    scale = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    const Size base = zooming->bounds().size;
    zooming->setTransform(Transform::scale(scale, scale));
    // A centre at half the scaled size puts the zoomed view's top-left at the content's origin,
    // matching the new content size.
    zooming->setCenter({base.width * scale / 2, base.height * scale / 2});
    m_zoomScale = scale;
    setContentSize({base.width * scale, base.height * scale});
    const Point lo = minContentOffset(), hi = maxContentOffset();
    // The offset is clamped to the limits of the new content size.
    applyOffset({std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)});
    delegate->scrollViewDidZoom(*this);
    return true;
}

void ScrollView::setZoomScale(double scale, bool animated) {
    afterSettle(animated, [scale](ScrollView& view, bool) {
        const Rect b = view.bounds();
        // Keeps the visible centre on the same content point: zooming 1 to 2 with bounds 320 wide
        // at x 0 gives offset x 160 * 2 - 160 = 160.
        const double ratio = scale / view.m_zoomScale;
        view.applyZoom(scale, {b.midX() * ratio - b.width() / 2, b.midY() * ratio - b.height() / 2});
    });
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    afterSettle(animated, [rect](ScrollView& view, bool) {
        const Size b = view.bounds().size;
        // The scale that fits the rect: 320 x 480 bounds and a 160 x 160 rect give min(2, 3) = 2,
        // then clamped to the zoom limits.
        const double scale =
            std::clamp(std::min(b.width / rect.width(), b.height / rect.height()), view.m_minimumZoomScale,
                       std::max(view.m_minimumZoomScale, view.m_maximumZoomScale));
        // Centres the scaled rect in the bounds.
        view.applyZoom(scale, {rect.midX() * scale - b.width / 2, rect.midY() * scale - b.height / 2});
    });
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    const Rect visible = bounds();
    Point offset = visible.origin;
    // The top edge is checked after the bottom, so it wins for a rect taller than the view:
    // visible y 0 to 480 and a rect from 600 to 700 give offset y 220.
    if (rect.maxY() > visible.maxY()) offset.y = rect.maxY() - visible.height();
    if (rect.minY() < offset.y) offset.y = rect.minY();
    if (rect.maxX() > visible.maxX()) offset.x = rect.maxX() - visible.width();
    if (rect.minX() < offset.x) offset.x = rect.minX();
    const Point lo = minContentOffset(), hi = maxContentOffset();
    offset.x = std::clamp(offset.x, lo.x, hi.x);
    offset.y = std::clamp(offset.y, lo.y, hi.y);
    setContentOffset(offset, animated);
}

// --- Pull to refresh

std::shared_ptr<RefreshControl> ScrollView::addHeaderRefresh(std::function<void()> action) {
    // Only one header at a time; the old one leaves the view.
    if (m_header) m_header->removeFromSuperview();
    m_header = std::make_shared<RefreshControl>(RefreshControl::Position::Header, std::move(action));
    addSubview(m_header);
    placeRefreshControls();
    return m_header;
}

std::shared_ptr<RefreshControl> ScrollView::addFooterRefresh(std::function<void()> action) {
    if (m_footer) m_footer->removeFromSuperview();
    m_footer = std::make_shared<RefreshControl>(RefreshControl::Position::Footer, std::move(action));
    addSubview(m_footer);
    placeRefreshControls();
    return m_footer;
}

void ScrollView::placeRefreshControls() {
    const double width = bounds().width();
    // The header sits just above the content and shows only when pulled beyond the min offset.
    if (m_header) m_header->setFrame({0, -m_header->height(), width, m_header->height()});
    if (m_footer) {
        // Below the content, and never inside a short list's visible area.
        const double visible =
            bounds().height() - m_contentInset.top -
            (m_footer->isRefreshing() ? m_contentInset.bottom - m_footer->height() : m_contentInset.bottom);
        m_footer->setFrame({0, std::max(m_contentSize.height, visible), width, m_footer->height()});
    }
}

void ScrollView::layoutSubviews() {
    View::layoutSubviews();
    // The controls follow width and bounds changes.
    placeRefreshControls();
}

// --- Dragging

void ScrollView::beginDragging() {
    // With scrolling off no drag begins, so dragBy() and endDragging() do nothing either.
    if (!m_scrollEnabled) return;
    cancelAnimation();
    m_dragging = true;
    m_dragStartOffset = contentOffset();
    if (auto delegate = scrollDelegate()) delegate->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point raw, bool rubberBand) {
    const Point lo = minContentOffset(), hi = maxContentOffset();
    // A touch drag past a limit moves half as far: min 0 and raw -80 give -40 when bouncing, 0
    // without bouncing.
    const double factor = rubberBand ? 0.5 : 1.0;
    auto rubber = [this, factor](double v, double min, double max) {
        if (v < min) return m_bounces ? min - (min - v) * factor : min;
        if (v > max) return m_bounces ? max + (v - max) * factor : max;
        return v;
    };
    Point offset = contentOffset();
    // An axis that cannot scroll keeps its offset.
    if (canScrollHorizontally()) offset.x = rubber(raw.x, lo.x, hi.x);
    if (canScrollVertically()) offset.y = rubber(raw.y, lo.y, hi.y);
    applyOffset(offset);
}

Point ScrollView::settleTarget() const {
    const Point lo = minContentOffset(), hi = maxContentOffset();
    Point offset = contentOffset();
    if (m_pagingEnabled) {
        // The nearest page; a drag of a quarter page turns at least one page.
        auto page = [](double value, double start, double size, double min, double max) {
            if (size <= 0) return value;
            // Width 320, drag start 0, offset 100: round(100 / 320) is the start page, but 100 is
            // at least 80, so the target is page 1, offset 320.
            const double startPage = std::round(start / size);
            double target = std::round(value / size);
            if (target == startPage && std::abs(value - start) >= size / 4) target += value > start ? 1 : -1;
            // The last page is the one nearest the max: max 640 and width 320 give floor(2.5) = 2;
            // the first is the min rounded up to a page.
            const double lastPage = std::floor((max + size / 2) / size);
            target = std::clamp(target, std::ceil(min / size), std::max(lastPage, 0.0));
            return target * size;
        };
        offset.x = page(offset.x, m_dragStartOffset.x, bounds().width(), lo.x, hi.x);
        offset.y = page(offset.y, m_dragStartOffset.y, bounds().height(), lo.y, hi.y);
    }
    offset.x = std::clamp(offset.x, lo.x, hi.x);
    offset.y = std::clamp(offset.y, lo.y, hi.y);
    return offset;
}

void ScrollView::endDragging() {
    if (!m_dragging) return;
    m_dragging = false;
    // Delegate callbacks and refresh actions may release the view; this holds it to the end when
    // it has a shared owner.
    auto keepAlive = weak_from_this().lock();
    // Only one control starts per drag, the header first.
    const bool headerPulled = m_header && !m_header->isRefreshing() && m_header->isPulledFar(*this);
    const bool footerPulled =
        !headerPulled && m_footer && !m_footer->isRefreshing() && m_footer->isPulledFar(*this);
    // The inset grows before settleTarget(), so a header held at -60 stays there instead of
    // settling back to 0.
    if (headerPulled) m_header->startFromPull(*this);
    if (footerPulled) m_footer->startFromPull(*this);

    const Point target = settleTarget();
    // With paging, any movement since the drag began counts as decelerating, even when the offset
    // already sits on the target.
    const bool decelerate =
        target != contentOffset() || (m_pagingEnabled && contentOffset() != m_dragStartOffset);
    if (auto delegate = scrollDelegate()) delegate->scrollViewDidEndDragging(*this, decelerate);
    // Actions run after the delegate has heard of the drag's end, with the inset already grown.
    if (headerPulled) m_header->runAction();
    if (footerPulled) m_footer->runAction();
    if (!decelerate) return;

    // touchesBegan() reads this to cancel the pending settle.
    m_decelerating = true;
    if (auto delegate = scrollDelegate()) delegate->scrollViewWillBeginDecelerating(*this);
    auto finish = [](ScrollView& view, Point target) {
        view.m_decelerating = false;
        view.applyOffset(target);
        if (auto delegate = view.scrollDelegate()) delegate->scrollViewDidEndDecelerating(view);
    };
    auto* loop = core::RunLoop::currentOrNull();
    auto self = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
    // Without a run loop or a shared owner the offset settles at once.
    if (!loop || !self) {
        finish(*this, target);
        return;
    }
    std::weak_ptr<ScrollView> weak = self;
    std::weak_ptr<int> token = m_animationToken;
    loop->after(core::seconds(kSettleDuration), [weak, token, finish] {
        auto view = weak.lock();
        if (!view || token.expired()) return;
        // Where the content may rest now: a refresh may have ended meanwhile.
        finish(*view, view->settleTarget());
    });
}

void ScrollView::dragBy(Point delta) {
    if (!m_dragging) return;
    const Point start = contentOffset();
    // The content moves against the finger: a translation of 70 down from offset y 0 gives offset
    // y -70, with no rubber band.
    dragTo({start.x - delta.x, start.y - delta.y}, false);
}

// A whole drag in one call, for code and tests.
void ScrollView::drag(Point translation) {
    if (!m_scrollEnabled) return;
    beginDragging();
    dragBy(translation);
    endDragging();
}

void ScrollView::pullDown() {
    if (!m_scrollEnabled) return;
    // Reaches 10 points past the control's height (60 without a header): from offset 0 with min 0
    // and a 60-point header the offset goes to -70, a pull of 70.
    const double reach = (m_header ? m_header->height() : 60) + 10;
    beginDragging();
    dragBy({0, contentOffset().y - minContentOffset().y + reach});
    endDragging();
}

void ScrollView::pullUp() {
    if (!m_scrollEnabled) return;
    const double reach = (m_footer ? m_footer->height() : 60) + 10;
    beginDragging();
    // The same past the max offset for the footer.
    dragBy({0, -(maxContentOffset().y - contentOffset().y + reach)});
    endDragging();
}

// --- Touches

std::shared_ptr<ScrollView> ScrollView::enclosing(const View& view) {
    // Starts at the superview, so the view itself is never returned; null at the root.
    for (View* v = view.superview(); v; v = v->superview())
        if (dynamic_cast<ScrollView*>(v)) return std::static_pointer_cast<ScrollView>(v->shared());
    return nullptr;
}

bool ScrollView::takesDrag(Point translation) const {
    // A view that cannot scroll leaves the choice to the enclosing scroll view.
    if (!canScrollHorizontally() && !canScrollVertically()) {
        auto outer = enclosing(*this);
        return outer && outer->takesDrag(translation);
    }
    if (!m_scrollEnabled) return false;
    const double dx = canScrollHorizontally() ? translation.x : 0;
    const double dy = canScrollVertically() ? translation.y : 0;
    // Only scrollable axes count: a vertical view with translation (30, 5) moves 5 points, below
    // the threshold.
    return std::hypot(dx, dy) >= kDragThreshold;
}

void ScrollView::touchesBegan(const Touches& touches) {
    // Forwarding lasts for one touch sequence.
    m_touchForward.reset();
    if (!canScrollHorizontally() && !canScrollVertically()) {
        if (auto outer = enclosing(*this)) {
            m_touchForward = outer;
            outer->touchesBegan(touches);
            return;
        }
    }
    if (touches.empty() || !m_scrollEnabled) return;
    m_touchActive = true;
    m_touchScrolling = false;
    // Only the first touch is followed.
    m_touchStart = touches.front().windowLocation;
    m_touchStartOffset = contentOffset();
    // Cancels the pending settle, leaving the offset where it stands.
    if (m_decelerating) cancelAnimation();
}

void ScrollView::touchesMoved(const Touches& touches) {
    if (auto outer = m_touchForward.lock()) {
        outer->touchesMoved(touches);
        return;
    }
    if (touches.empty() || !m_touchActive) return;
    const Point now = touches.front().windowLocation;
    const double dx = canScrollHorizontally() ? now.x - m_touchStart.x : 0;
    const double dy = canScrollVertically() ? now.y - m_touchStart.y : 0;
    if (!m_touchScrolling) {
        if (std::hypot(dx, dy) < kDragThreshold) return;
        m_touchScrolling = true;
        beginDragging();
        // Paging measures from where the touch began, the threshold distance included.
        m_dragStartOffset = m_touchStartOffset;
    }
    // The offset comes from the whole translation since the touch began, not from the last step.
    dragTo({m_touchStartOffset.x - dx, m_touchStartOffset.y - dy}, true);
}

void ScrollView::touchesEnded(const Touches& touches) {
    if (auto outer = m_touchForward.lock()) {
        // Reset before forwarding so the forwarding ends with the sequence.
        m_touchForward.reset();
        outer->touchesEnded(touches);
        return;
    }
    if (!m_touchActive) return;
    m_touchActive = false;
    // A tap that never passed the threshold ends no drag and calls no delegate.
    if (m_touchScrolling) endDragging();
}

void ScrollView::touchesCancelled(const Touches& touches) {
    if (auto outer = m_touchForward.lock()) {
        m_touchForward.reset();
        outer->touchesCancelled(touches);
        return;
    }
    // The scrolling settles as after a lift, but a subclass must not take the cancelled touch
    // for one (a table would select the row a gesture took the touch from).
    ScrollView::touchesEnded(touches);
}

void ScrollView::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    // Only a non-zero offset is reported.
    if (contentOffset() != Point{}) out.push_back(formatPoint(contentOffset()));
}

} // namespace ui
