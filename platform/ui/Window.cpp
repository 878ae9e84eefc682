/*
 * Manages a window's root controller view and its layout passes, and delivers single-finger
 * touches. The root view is inserted only once the window is visible and a root is set. Layout
 * requests are merged into one posted pass per run-loop turn. On a touch down, the window
 * hit-tests, counts repeated taps, and collects the enabled recognizers of the hit view and its
 * ancestors into m_tracking. Each later phase goes to those recognizers first, then to the view,
 * unless a winning recognizer has cancelled the view's touch.
 */
#include "platform/ui/Window.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace ui {

namespace {
// A down counts as a repeat tap if it comes within 0.35 s and 40 points of the last ended touch.
// For example, an up at (100,100) then a down at (120,110) 0.2 s later is about 22.4 points away,
// so it gets tapCount 2.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 40;

// With no run loop every time is zero, so the interval test always passes and repeats depend only
// on distance.
core::TimePoint now() {
    auto* loop = core::RunLoop::currentOrNull();
    return loop ? loop->now() : core::TimePoint{};
}
} // namespace

Window::Window(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
}

Window::Window() : Window(Screen::main().bounds()) {}

Window::~Window() {
    *m_alive = false;
    // Subviews that outlive the window must not point at it.
    for (auto& sub : subviews())
        sub->setWindowRecursively(nullptr);
}

void Window::makeKeyAndVisible() {
    m_visible = true;
    makeKeyWindow();
    showRoot();
}

void Window::makeKeyWindow() {
    // If sharedOrNull gives null, the application's key window is left unchanged.
    if (auto self = sharedOrNull())
        Application::shared().setKeyWindow(std::static_pointer_cast<Window>(self));
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}

void Window::setRootViewController(std::shared_ptr<ViewControllerHooks> controller) {
    // Setting the same controller again does nothing, so its view is not removed and re-inserted.
    if (controller == m_root) return;
    if (m_root && m_rootShown) {
        auto old = m_root;
        old->beginAppearanceTransition(false, false);
        // The controller's view is removed only if it still lies in this window; it may have been
        // moved elsewhere.
        if (auto v = old->view(); v && v->superview() == this) v->removeFromSuperview();
        old->endAppearanceTransition();
    }
    m_root = std::move(controller);
    m_rootShown = false;
    showRoot();
}

void Window::showRoot() {
    // A root set before makeKeyAndVisible waits here until the window is visible. If view() is
    // null, m_rootShown stays false, so a later call tries again.
    if (!m_root || m_rootShown || !m_visible) return;
    auto v = m_root->view();
    if (!v) return;
    m_rootShown = true;
    v->setFrame(bounds());
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_root->beginAppearanceTransition(true, false);
    // Index 0 puts the root's view behind alerts and anything else already shown.
    insertSubview(v, 0);
    m_root->endAppearanceTransition();
}

void Window::layoutSubviews() {
    if (m_root && m_rootShown)
        if (auto v = m_root->view(); v && v->superview() == this) v->setFrame(bounds());
}

void Window::scheduleLayout() {
    // Several requests in one turn give a single posted pass. Without a run loop nothing is posted
    // and the flag stays clear.
    if (m_layoutScheduled) return;
    auto* loop = core::RunLoop::currentOrNull();
    if (!loop) return;
    m_layoutScheduled = true;
    // Held weakly, so a pass posted for a destroyed window does nothing.
    std::weak_ptr<Responder> weak = weak_from_this();
    loop->post([weak] {
        auto self = std::static_pointer_cast<Window>(std::static_pointer_cast<View>(weak.lock()));
        if (!self) return;
        self->m_layoutScheduled = false;
        self->layoutIfNeeded();
    });
}

// --- Touches

void Window::touchDown(Point point) {
    deliver(TouchPhase::Began, point);
}
void Window::touchMove(Point point) {
    deliver(TouchPhase::Moved, point);
}
void Window::touchUp(Point point) {
    deliver(TouchPhase::Ended, point);
}
void Window::touchCancel() {
    deliver(TouchPhase::Cancelled, m_tracking.touch.windowLocation);
}

void Window::deliver(TouchPhase phase, Point point) {
    if (phase == TouchPhase::Began) {
        // One finger at a time: a new down first cancels the touch under way.
        if (m_tracking.active) touchCancel();
        auto hit = hitTest(point);
        // A down that hits no view starts no tracking, so its moves and up are ignored.
        if (!hit) return;
        const core::TimePoint t = now();
        const bool repeat =
            m_lastTapCount > 0 && core::toSeconds(t - m_lastTapTime) <= kMultiTapInterval &&
            std::hypot(point.x - m_lastTapPoint.x, point.y - m_lastTapPoint.y) <= kMultiTapDistance;
        Touch touch;
        touch.phase = TouchPhase::Began;
        touch.tapCount = repeat ? m_lastTapCount + 1 : 1;
        touch.timestamp = t;
        touch.windowLocation = touch.previousWindowLocation = point;
        touch.view = hit;
        touch.window = this;

        m_tracking = Tracking{};
        m_tracking.active = true;
        m_tracking.touch = touch;
        m_tracking.view = hit;
        // Controls keep their own taps: tap recognizers of their ancestors stay out.
        const bool hitIsControl = hit->overridesAncestorTaps();
        // Recognizers are gathered from the hit view upward, so the hit view's own recognizers
        // come first.
        for (View* v = hit.get(); v; v = v->superview()) {
            for (auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled()) continue;
                if (hitIsControl && v != hit.get() && dynamic_cast<TapGestureRecognizer*>(r.get())) continue;
                if (!r->shouldReceiveTouch(touch)) continue;
                // A recognizer that finished an earlier gesture is reset so it can take this
                // touch.
                if (r->isFinished()) r->reset();
                m_tracking.recognizers.push_back(r);
            }
        }
        // The observers hold m_alive weakly, so state changes after the window is destroyed are
        // ignored.
        std::weak_ptr<bool> alive = m_alive;
        for (auto& r : m_tracking.recognizers)
            r->m_stateObserver = [this, alive](GestureRecognizer& g) {
                if (!alive.expired()) recognizerChanged(g);
            };
        // Copied so the loop is unaffected if a callback replaces m_tracking.
        auto recognizers = m_tracking.recognizers;
        for (auto& r : recognizers)
            if (!r->isFinished()) r->touchesBegan({touch});
        // A recognizer that won during touchesBegan may already have cancelled the view's touch.
        if (!m_tracking.viewCancelled) hit->touchesBegan({touch});
        return;
    }

    if (!m_tracking.active) return;
    Touch& touch = m_tracking.touch;
    touch.previousWindowLocation = touch.windowLocation;
    touch.windowLocation = point;
    touch.timestamp = now();
    touch.phase = phase;
    // Handlers get a copy, because an end or cancel resets m_tracking below.
    const Touch snapshot = touch;
    auto view = m_tracking.view.lock();
    auto recognizers = m_tracking.recognizers;
    for (auto& r : recognizers) {
        if (r->isFinished()) continue;
        switch (phase) {
        case TouchPhase::Moved:
            r->touchesMoved({snapshot});
            break;
        case TouchPhase::Ended:
            r->touchesEnded({snapshot});
            break;
        // Only Cancelled reaches here; Began returned earlier.
        default:
            r->touchesCancelled({snapshot});
            break;
        }
    }
    if (view && !m_tracking.viewCancelled) {
        switch (phase) {
        case TouchPhase::Moved:
            view->touchesMoved({snapshot});
            break;
        case TouchPhase::Ended:
            view->touchesEnded({snapshot});
            break;
        default:
            view->touchesCancelled({snapshot});
            break;
        }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (auto& r : recognizers) {
            r->m_stateObserver = nullptr;
            if (r->isFinished()) r->reset();
        }
        // Only an ended touch can start a multi-tap; a cancel makes the next down tap 1.
        if (phase == TouchPhase::Ended) {
            m_lastTapTime = snapshot.timestamp;
            m_lastTapPoint = snapshot.windowLocation;
            m_lastTapCount = snapshot.tapCount;
        } else {
            m_lastTapCount = 0;
        }
        // The last touch and view are kept, so trackedView() still answers after the finger lifts.
        m_tracking = Tracking{};
        m_tracking.touch = snapshot;
        m_tracking.view = view;
    }
}

void Window::recognizerChanged(GestureRecognizer& recognizer) {
    const GestureState s = recognizer.state();
    // Only a recognizer that has begun or ended wins the touch.
    if (s != GestureState::Began && s != GestureState::Ended) return;
    // One recognizer wins the touch; the others still waiting fail.
    for (auto& other : std::vector<std::shared_ptr<GestureRecognizer>>(m_tracking.recognizers)) {
        if (other.get() == &recognizer) continue;
        // Recognizers still Possible fail; ones that have already begun keep their state.
        if (other->state() == GestureState::Possible) other->setState(GestureState::Failed);
    }
    // The view's touch is cancelled at most once, and deliver skips the view from then on.
    if (recognizer.cancelsTouchesInView() && !m_tracking.viewCancelled) {
        m_tracking.viewCancelled = true;
        if (auto view = m_tracking.view.lock()) {
            Touch t = m_tracking.touch;
            t.phase = TouchPhase::Cancelled;
            view->touchesCancelled({t});
        }
    }
}

} // namespace ui
