#pragma once

#include "platform/ui/DriverHooks.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {

class RefreshControl;
class ScrollView;

// What a scroll view tells about its scrolling. Every call has a default that does nothing.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDragging(ScrollView& /*scrollView*/, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& /*scrollView*/) {}
    // The subview that zooming scales; none (the default) keeps the view from zooming.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& /*scrollView*/) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView& /*scrollView*/) {}
};

// A view whose bounds' origin (the content offset) moves over a larger content. A finger
// drag moves the content with the finger; past an edge it moves half as far when the
// view bounces, and springs back after release. Paging settles on whole pages of the
// view's size. Settling and animated offsets take 0.3 s on the run loop's clock.
//
// Zooming scales the delegate's zooming view between the minimum and the maximum zoom scale:
// the view keeps its origin at the content's, and the content size follows its scaled size.
// A touch on a scroll view that has nothing to scroll goes on to the scroll view around it,
// so that a finger on a page of a pager turns the page. A control inside gives its touch up to
// the scroll view once the finger moves along a direction it scrolls (see takesDrag), so that
// a list scrolls under a finger that went down on a button in a row.
class ScrollView : public View, public ScrollDriving {
public:
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Size contentSize() const override { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const override { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const override { return m_contentInset; }
    void setContentInset(const EdgeInsets& insets);
    // The offsets the content can rest at (the insets included).
    Point minContentOffset() const;
    Point maxContentOffset() const;
    // Scrolls the least needed to show the rectangle (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceVertical = on; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceHorizontal = on; }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVertical = shows; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontal = shows; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }
    bool isDragging() const { return m_dragging; }

    // --- Zooming (through the delegate's viewForZoomingInScrollView)
    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }
    double zoomScale() const { return m_zoomScale; }
    // Within the limits, about the middle of what is shown.
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that the rectangle (in the zooming view's own coordinates) fills the view as
    // far as the limits allow, centred on it.
    void zoomToRect(const Rect& rect, bool animated);
    bool isDecelerating() const { return m_decelerating; }

    // Held weakly. Any object that derives from ScrollViewDelegate.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        setScrollDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(delegate));
    }
    std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return m_scrollDelegate.lock(); }

    // --- Pull to refresh: a control above the content (header) and one below it (footer).
    // Pulling past the control's height and letting go starts it and runs its action.
    std::shared_ptr<RefreshControl> addHeaderRefresh(std::function<void()> action);
    std::shared_ptr<RefreshControl> addFooterRefresh(std::function<void()> action);
    std::shared_ptr<RefreshControl> headerRefresh() const { return m_header; }
    std::shared_ptr<RefreshControl> footerRefresh() const { return m_footer; }

    // --- Driving (the test driver and the command front-end)
    // A finger goes down (will-begin-dragging), moves by delta (the content follows it,
    // past the edges too while the view bounces), and lifts: did-end-dragging, a pulled
    // refresh control starts, and the offset settles within its limits (or on a page).
    void beginDragging() override;
    void dragBy(Point delta) override;
    void endDragging() override;
    // The three at once.
    void drag(Point translation);
    // Pulls the content down past its top edge (or up past its end) far enough to start
    // the refresh control there, and lets go.
    void pullDown() override;
    void pullUp() override;

    std::string className() const override { return "ScrollView"; }
    void describeState(std::vector<std::string>& out) const override;

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

    // The nearest scroll view around the view; null when there is none.
    static std::shared_ptr<ScrollView> enclosing(const View& view);
    // Whether a finger that went down inside this view and has moved by translation (window
    // points) scrolls it, or, when it has nothing to scroll, the scroll view its touches go on to.
    bool takesDrag(Point translation) const;

    static constexpr double kSettleDuration = 0.3;

protected:
    void setScrollDelegate(std::shared_ptr<ScrollViewDelegate> delegate) { m_scrollDelegate = delegate; }
    // After every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    virtual void contentSizeDidChange() {}
    // Moves the offset by delta, and a finger's drag along with it: content above what shows
    // changed its height, and what shows stays under the finger.
    void shiftContentOffset(Point delta);
    void layoutSubviews() override;
    // True while a touch that began in this view has moved far enough to scroll.
    bool touchIsScrolling() const { return m_touchScrolling; }

private:
    void applyOffset(Point offset);
    // Moves the content to the offset a finger asks for (halved past the edges for a real
    // finger's rubber band, clamped when the view does not bounce).
    void dragTo(Point offset, bool rubberBand);
    Point settleTarget() const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void placeRefreshControls();
    void cancelAnimation();
    // Scales the zooming view and moves the content to the offset (clamped); false without
    // a zooming view.
    bool applyZoom(double scale, Point offset);
    // Later by the settle time when animated (later true), else now; a newer animation or
    // drag drops it.
    void afterSettle(bool animated, std::function<void(ScrollView&, bool later)> step);

    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    bool m_scrollsToTop = true;
    bool m_dragging = false;
    bool m_decelerating = false;
    Point m_dragStartOffset;
    std::weak_ptr<ScrollViewDelegate> m_scrollDelegate;
    std::shared_ptr<RefreshControl> m_header;
    std::shared_ptr<RefreshControl> m_footer;

    // A finger on the view.
    bool m_touchActive = false;
    bool m_touchScrolling = false;
    Point m_touchStart; // window coordinates
    Point m_touchStartOffset;
    // Where the touches of a view with nothing to scroll go.
    std::weak_ptr<View> m_touchForward;

    double m_minimumZoomScale = 1;
    double m_maximumZoomScale = 1;
    double m_zoomScale = 1;

    // Bumped to forget a pending settle or animated offset.
    std::shared_ptr<int> m_animationToken = std::make_shared<int>(0);
    friend class RefreshControl;
};

} // namespace ui
