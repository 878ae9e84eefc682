/*
 * Implements the view tree: the frame is derived from center, bounds and transform, and a bounds
 * size change drives autoresizing of subviews and a layout request to the window. Adding and
 * removing subviews run the superview and window hooks in a fixed order, set the window pointer
 * through the subtree and keep the responder chain consistent. Hit testing and point conversion go
 * through the coordinates of the tree's root. Timed animations run on the current run loop and are
 * counted per thread while pending; layer animations keep their groups per view, and their current
 * values are folded into presentationAlpha and presentationTransform, which slideToFrame uses to
 * start a slide from where the view shows.
 */
#include "platform/ui/View.h"

#include "platform/core/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

// The bounds start at the origin with the frame's size and the transform is identity, so frame()
// gives the passed rectangle back.
View::View(const Rect& frame) : m_center(frame.center()), m_bounds(0, 0, frame.width(), frame.height()) {}

// Layer animations go first so their timers are cancelled while the view is still whole; subviews
// can outlive this view through other owners, so their back pointers are cleared.
View::~View() {
    m_layerAnimations.reset();
    for (auto& sub : m_subviews)
        sub->m_superview = nullptr;
    for (auto& r : m_recognizers)
        r->setView(nullptr);
}

// --- Geometry

Rect View::frame() const {
    // Example: bounds 100x50, scale 2, center (50,25), translate (10,0) give w=200, h=100, centre
    // (60,25), so the frame is (-40,-25,200,100).
    const double w = m_bounds.width() * m_transform.scaleX;
    const double h = m_bounds.height() * m_transform.scaleY;
    const double cx = m_center.x + m_transform.translateX;
    const double cy = m_center.y + m_transform.translateY;
    return {cx - w / 2, cy - h / 2, w, h};
}

void View::setFrame(const Rect& frame) {
    // A zero scale is treated as 1 so the size and the subview conversions never divide by zero.
    const double sx = m_transform.scaleX != 0 ? m_transform.scaleX : 1;
    const double sy = m_transform.scaleY != 0 ? m_transform.scaleY : 1;
    Rect b = m_bounds;
    b.size = {frame.width() / sx, frame.height() / sy};
    m_center = {frame.midX() - m_transform.translateX, frame.midY() - m_transform.translateY};
    // Bounds go last, so the resize hooks and autoresized subviews see the new center.
    setBounds(b);
}

void View::setBounds(const Rect& bounds) {
    const Size old = m_bounds.size;
    m_bounds = bounds;
    // Only a size change relayouts and resizes; moving just the bounds' origin, as scrolling does,
    // triggers nothing.
    if (old != bounds.size) {
        setNeedsLayout();
        resizeSubviews(old);
        boundsSizeDidChange(old);
    }
}

void View::setCenter(Point center) {
    m_center = center;
}

void View::setTransform(const Transform& transform) {
    m_transform = transform;
}

void View::resizeSubviews(Size oldSize) {
    if (!m_autoresizesSubviews) return;
    for (auto& sub : m_subviews)
        sub->applyAutoresizing(oldSize, m_bounds.size);
}

// Springs and struts: the flexible parts share the change in proportion to their sizes.
void View::applyAutoresizing(Size oldSuper, Size newSuper) {
    // Works on the transformed frame and writes it back through setFrame, so the transform is
    // kept.
    if (m_autoresizingMask == Autoresizing::None) return;
    Rect f = frame();
    auto adjust = [](double& pos, double& len, double oldTotal, double newTotal, bool flexLead, bool flexLen,
                     bool flexTrail) {
        const double delta = newTotal - oldTotal;
        // The trailing margin gets no explicit share: it is whatever remains once the leading
        // margin and length have moved.
        if (delta == 0 || !(flexLead || flexLen || flexTrail)) return;
        const double lead = pos, trail = oldTotal - pos - len;
        double flexible = (flexLead ? lead : 0) + (flexLen ? len : 0) + (flexTrail ? trail : 0);
        const int count = int(flexLead) + int(flexLen) + int(flexTrail);
        auto share = [&](bool on, double part) {
            if (!on) return 0.0;
            // Example: width 300 to 400, x=50, w=100, left margin and width flexible:
            // flexible=150, the margin gets 33.3 and the width 66.7, so x=83.3, w=166.7 and the
            // right margin stays 150. When all flexible parts are zero, the change is split
            // evenly.
            return flexible > 0 ? delta * part / flexible : delta / count;
        };
        const double dLead = share(flexLead, lead), dLen = share(flexLen, len);
        pos += dLead;
        len += dLen;
    };
    using namespace Autoresizing;
    const unsigned m = m_autoresizingMask;
    double x = f.x(), w = f.width(), y = f.y(), h = f.height();
    adjust(x, w, oldSuper.width, newSuper.width, m & FlexibleLeftMargin, m & FlexibleWidth,
           m & FlexibleRightMargin);
    adjust(y, h, oldSuper.height, newSuper.height, m & FlexibleTopMargin, m & FlexibleHeight,
           m & FlexibleBottomMargin);
    setFrame({x, y, w, h});
}

// --- Look

void View::setHidden(bool hidden) {
    m_hidden = hidden;
}

void View::setAlpha(double alpha) {
    // Out-of-range values are clamped rather than rejected.
    m_alpha = std::clamp(alpha, 0.0, 1.0);
}

void View::setBackgroundColor(const Color& color) {
    m_backgroundColor = color;
}

Color View::tintColor() const {
    // The nearest ancestor, this view included, with a tint set decides.
    for (const View* v = this; v; v = v->superview())
        if (v->m_tintColor) return *v->m_tintColor;
    return Color::rgb(0, 122, 255);
}

void View::setTintColor(std::optional<Color> color) {
    m_tintColor = color;
}

void View::setContentMode(ContentMode mode) {
    m_contentMode = mode;
}
void View::setCornerRadius(double radius) {
    m_cornerRadius = radius;
}
void View::setBorderWidth(double width) {
    m_borderWidth = width;
}
void View::setBorderColor(const Color& color) {
    m_borderColor = color;
}
void View::setClipsToBounds(bool clips) {
    m_clipsToBounds = clips;
}

// --- Hierarchy

Window* View::window() const {
    return m_window;
}

std::shared_ptr<View> View::superviewShared() const {
    // Null as well when the superview is not owned by a shared_ptr.
    return m_superview ? m_superview->sharedOrNull() : nullptr;
}

void View::addSubview(std::shared_ptr<View> view) {
    if (!view) return;
    // SIZE_MAX appends, because attach clamps the index to the subview count.
    attach(std::move(view), SIZE_MAX);
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    if (!view) return;
    attach(std::move(view), index);
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& s) { return s.get() == sibling; });
    if (it == m_subviews.end()) return addSubview(std::move(view));
    // Index counted without the view itself, in case it is already a subview here.
    std::size_t index = 0;
    // Example: [A,V,B] with V placed above B counts A and B, giving 2; after V is taken out, [A,B]
    // gets V at 2, so [A,B,V]. A missing sibling appends.
    for (auto& s : m_subviews) {
        if (s.get() == view.get()) continue;
        ++index;
        if (s.get() == sibling) break;
    }
    attach(std::move(view), index);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    // Counts the subviews before the sibling, skipping the view itself, so it lands right under
    // the sibling after its own removal; a missing sibling appends.
    std::size_t index = 0;
    bool found = false;
    for (auto& s : m_subviews) {
        if (s.get() == sibling) {
            found = true;
            break;
        }
        if (s.get() != view.get()) ++index;
    }
    attach(std::move(view), found ? index : SIZE_MAX);
}

void View::attach(std::shared_ptr<View> view, std::size_t index) {
    // Adding a view to itself or to one of its own descendants would make a cycle, so it is
    // ignored.
    if (view.get() == this || isDescendantOf(view.get())) return;
    if (view->superview() == this) {
        // Reordering only: no move hooks, as on the platform.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        m_subviews.erase(it);
        // The index is clamped against the count after the view's own removal.
        m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
        return;
    }
    std::shared_ptr<View> keep = view; // the old superview may hold the last reference
    // Hook order: willMoveToWindow on the subtree, willMoveToSuperview, the old parent's
    // willRemoveSubview, relinking, the window pointer set, didMoveToSuperview, didMoveToWindow,
    // then didAddSubview.
    Window* newWindow = windowForSubviews();
    const bool windowChanges = view->window() != newWindow;
    if (windowChanges) view->notifyWindowRecursively(newWindow, false);
    view->willMoveToSuperview(this);
    if (View* old = view->m_superview) {
        old->willRemoveSubview(view.get());
        std::erase(old->m_subviews, view);
    }
    view->m_superview = this;
    m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
    if (windowChanges) view->setWindowRecursively(windowForSubviews());
    view->didMoveToSuperview();
    if (windowChanges) view->notifyWindowRecursively(newWindow, true);
    didAddSubview(view.get());
    setNeedsLayout();
    // The child's flag may have been set while it had no window or another one; calling again lets
    // the new window schedule its pass.
    if (view->m_needsLayout) view->setNeedsLayout();
}

void View::removeFromSuperview() {
    View* parent = m_superview;
    if (!parent) return;
    auto self = sharedOrNull(); // the superview holds what may be the last reference
    // Window hooks run only when the view was in a window.
    const bool inWindow = window() != nullptr;
    if (inWindow) notifyWindowRecursively(nullptr, false);
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(this);
    // Matched by raw pointer, since only this is at hand; self keeps the view alive through the
    // erase.
    std::erase_if(parent->m_subviews, [this](const auto& v) { return v.get() == this; });
    m_superview = nullptr;
    if (inWindow) setWindowRecursively(nullptr);
    didMoveToSuperview();
    if (inWindow) notifyWindowRecursively(nullptr, true);
    // A text input leaving the screen gives up the keyboard.
    if (auto first = Responder::currentFirstResponder()) {
        auto* v = dynamic_cast<View*>(first.get());
        // The check runs after the window is cleared, so a first responder anywhere in the removed
        // subtree gives up the keyboard.
        if (v && (v == this || v->isDescendantOf(this))) v->resignFirstResponder();
    }
}

void View::setWindowRecursively(Window* window) {
    m_window = window;
    // Each child takes this view's windowForSubviews, so a window hands itself down to its tree.
    for (auto& sub : m_subviews)
        sub->setWindowRecursively(windowForSubviews());
}

void View::notifyWindowRecursively(Window* window, bool did) {
    if (did)
        didMoveToWindow();
    else
        willMoveToWindow(window);
    // Iterates over a copy, so hooks that add or remove subviews do not break the loop.
    for (auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        sub->notifyWindowRecursively(window, did);
}

bool View::isDescendantOf(const View* view) const {
    if (!view) return false;
    // The walk starts at this view, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->superview())
        if (v == view) return true;
    return false;
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& s) { return s.get() == view; });
    if (it == m_subviews.end()) return;
    // A copy keeps the view alive across the erase; reordering runs no hooks.
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(std::move(keep));
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& s) { return s.get() == view; });
    if (it == m_subviews.end()) return;
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), std::move(keep));
}

View* View::viewWithTag(int tag) {
    // Preorder, this view first; every view's tag starts at 0, so asking for 0 usually returns
    // this view.
    if (m_tag == tag) return this;
    for (auto& sub : m_subviews)
        if (View* found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

std::shared_ptr<View> View::viewWithTagShared(int tag) {
    View* v = viewWithTag(tag);
    return v ? v->sharedOrNull() : nullptr;
}

// --- Layout

void View::setNeedsLayout() {
    m_needsLayout = true;
    // Without a window only the flag is set; layoutIfNeeded still picks it up later.
    if (Window* w = window()) w->scheduleLayout();
}

void View::layoutIfNeeded() {
    if (m_needsLayout) {
        // The flag is cleared before layoutSubviews, so a request made during layout marks the
        // view again for the next pass instead of being lost.
        m_needsLayout = false;
        layoutSubviews();
    }
    for (auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        sub->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const {
    return m_bounds.size;
}

void View::sizeToFit() {
    const Size s = sizeThatFits(m_bounds.size);
    Rect f = frame();
    // The fitted size is in bounds units; scaling it here cancels the division in setFrame.
    f.size = {s.width * m_transform.scaleX, s.height * m_transform.scaleY};
    // Keeps the origin, as the platform does.
    setFrame(f);
}

// --- Hit testing and conversion

bool View::pointInside(Point point) const {
    // Uses the bounds with their origin, so a scrolled view tests against what it shows.
    return m_bounds.contains(point);
}

std::shared_ptr<View> View::hitTest(Point point) {
    // A view that fails these checks hides its whole subtree from touches.
    if (m_hidden || m_alpha < 0.01 || !acceptsTouches() || !pointInside(point)) return nullptr;
    // Back to front reversed: the frontmost subview is tried first, each with the point converted
    // into its own coordinates.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        auto sub = *it; // hitTest overrides may change the subviews
        if (auto hit = sub->hitTest(sub->pointFromSuperview(point))) return hit;
    }
    // Null when this view is not owned by a shared_ptr.
    return sharedOrNull();
}

Point View::pointToSuperview(Point p) const {
    const double sx = m_transform.scaleX, sy = m_transform.scaleY;
    // Offset from the bounds' centre, scaled, then placed about center plus translation. Example:
    // bounds (0,0,100,50), center (200,100), scale 2: point (100,50) is 50,25 from the centre and
    // maps to (300,150).
    const double lx = p.x - m_bounds.x() - m_bounds.width() / 2;
    const double ly = p.y - m_bounds.y() - m_bounds.height() / 2;
    return {m_center.x + m_transform.translateX + lx * sx, m_center.y + m_transform.translateY + ly * sy};
}

Point View::pointFromSuperview(Point p) const {
    // Exact inverse of pointToSuperview, with a zero scale treated as 1.
    const double sx = m_transform.scaleX != 0 ? m_transform.scaleX : 1;
    const double sy = m_transform.scaleY != 0 ? m_transform.scaleY : 1;
    const double lx = (p.x - m_center.x - m_transform.translateX) / sx;
    const double ly = (p.y - m_center.y - m_transform.translateY) / sy;
    return {lx + m_bounds.x() + m_bounds.width() / 2, ly + m_bounds.y() + m_bounds.height() / 2};
}

// Window coordinates are those of the root of the tree (the window, when there is one).
Point View::pointToWindow(Point p) const {
    // Stops at the root, whose own geometry is not applied.
    for (const View* v = this; v->superview(); v = v->superview())
        p = v->pointToSuperview(p);
    return p;
}

Point View::pointFromWindow(Point p) const {
    std::vector<const View*> chain;
    // The chain runs from this view up to just below the root; it is applied from the top down.
    for (const View* v = this; v->superview(); v = v->superview())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->pointFromSuperview(p);
    return p;
}

Point View::convertPoint(Point point, const View* to) const {
    const Point w = pointToWindow(point);
    // Going through window coordinates works between any two views of one tree.
    return to ? to->pointFromWindow(w) : w;
}

Point View::convertPointFrom(Point point, const View* from) const {
    const Point w = from ? from->pointToWindow(point) : point;
    return pointFromWindow(w);
}

Rect View::convertRect(const Rect& r, const View* to) const {
    const Point a = convertPoint(r.origin, to);
    const Point b = convertPoint({r.maxX(), r.maxY()}, to);
    // Both corners are converted and the rectangle rebuilt with min and abs, so a negative scale
    // still gives a positive size.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    const Point a = convertPointFrom(r.origin, from);
    const Point b = convertPointFrom({r.maxX(), r.maxY()}, from);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// --- Drawing and description

void View::draw(graphics::Painter&) const {}

void View::describeState(std::vector<std::string>& out) const {
    // Rounded to hundredths, so 0.333 is listed as 0.33.
    if (m_alpha < 1.0) out.push_back("alpha=" + foundation::shortestDecimal(std::round(m_alpha * 100) / 100));
    if (!m_transform.isIdentity()) {
        std::string t = "transform=";
        // Only the parts that differ from identity are listed.
        if (m_transform.scaleX != 1 || m_transform.scaleY != 1)
            t += "scale(" + foundation::shortestDecimal(m_transform.scaleX) + "," +
                 foundation::shortestDecimal(m_transform.scaleY) + ")";
        if (m_transform.translateX != 0 || m_transform.translateY != 0)
            t += "translate(" + foundation::shortestDecimal(m_transform.translateX) + "," +
                 foundation::shortestDecimal(m_transform.translateY) + ")";
        out.push_back(t);
    }
    if (isFirstResponder()) out.push_back("focused");
}

// --- Gesture recognizers

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    // A recognizer belongs to one view at a time: adding it elsewhere takes it off the old one.
    if (View* old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
    recognizer->setView(this);
    m_recognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(m_recognizers.begin(), m_recognizers.end(),
                           [&](auto& r) { return r.get() == recognizer; });
    if (it == m_recognizers.end()) return;
    (*it)->setView(nullptr);
    m_recognizers.erase(it);
}

// --- Responder chain

Responder* View::nextResponder() const {
    // The controller, while alive, comes before the superview.
    if (auto controller = m_controller.lock()) return controller.get();
    return superview();
}

bool View::endEditing(bool force) {
    auto first = Responder::currentFirstResponder();
    auto* v = dynamic_cast<View*>(first.get());
    // Nothing to resign counts as success.
    if (!v || !v->isDescendantOf(this)) return true;
    (void)force; // inputs here never refuse to give up the keyboard
    return v->resignFirstResponder();
}

// --- Animations

namespace {

// Per thread, so each run loop's thread counts its own animations.
thread_local int t_animationsInFlight = 0;

// Counts an animation from its scheduling until its callback has run or been dropped.
struct AnimationInFlight {
    // Held by the scheduled callback through a shared_ptr, so the count drops when the callback
    // runs or when the loop destroys it unrun.
    AnimationInFlight() { ++t_animationsInFlight; }
    ~AnimationInFlight() { --t_animationsInFlight; }
    AnimationInFlight(const AnimationInFlight&) = delete;
    AnimationInFlight& operator=(const AnimationInFlight&) = delete;
};

} // namespace

int View::animationsInFlight() {
    return t_animationsInFlight;
}

void View::animate(double duration, std::function<void()> changes, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptions::None, std::move(changes), std::move(completion));
}

void View::animate(double duration, double delay, unsigned /*options*/, std::function<void()> changes,
                   std::function<void(bool)> completion) {
    auto* loop = core::RunLoop::currentOrNull();
    // Negative durations and delays count as zero.
    const double total = std::max(0.0, duration) + std::max(0.0, delay);
    // Without a run loop everything happens synchronously, completion included.
    if (!loop) {
        if (changes) changes();
        if (completion) completion(true);
        return;
    }
    if (total <= 0) {
        if (changes) changes();
        // Changes apply now; completion waits one turn of the loop.
        if (completion) loop->post([completion = std::move(completion)] { completion(true); });
        return;
    }
    // Changes apply all at once at the end of the time, not gradually.
    loop->after(core::seconds(total), [changes = std::move(changes), completion = std::move(completion),
                                       inFlight = std::make_shared<AnimationInFlight>()]() mutable {
        if (changes) changes();
        if (completion) completion(true);
        inFlight.reset();
    });
}

// --- Layer animations

struct LayerAnimations {
    struct Running {
        std::string key;
        AnimationGroup group;
        core::TimePoint start;
        // Stays in the list after its end to hold its last values.
        bool ended = false; // kept after its end, holding its last values
        core::TimerHandle timer;
    };
    std::vector<Running> running;

    ~LayerAnimations() {
        // Cancelled timers keep callbacks from running; the callbacks hold the view only weakly.
        for (auto& r : running)
            r.timer.cancel();
    }
};

void View::addAnimation(AnimationGroup group, const std::string& key) {
    // A replaced group's delegate hears finished = false.
    removeAnimationForKey(key);
    auto* loop = core::RunLoop::currentOrNull();
    // Without a run loop the group is dropped and no delegate is told.
    if (!loop) return;
    if (!m_layerAnimations) m_layerAnimations = std::make_unique<LayerAnimations>();
    LayerAnimations::Running entry{key, std::move(group), loop->now(), false, {}};
    // A view not owned by a shared_ptr gets an empty weak pointer, so its callback does nothing.
    std::weak_ptr<View> weak = weak_from_this().lock() ? shared() : nullptr;
    entry.timer = loop->after(
        core::seconds(std::max(0.0, entry.group.duration)),
        [weak, key, inFlight = std::make_shared<AnimationInFlight>()]() mutable {
            // The count drops when the timer fires, whatever the view's state.
            inFlight.reset();
            auto view = weak.lock();
            if (!view || !view->m_layerAnimations) return;
            auto& all = view->m_layerAnimations->running;
            auto it =
                std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.key == key && !r.ended; });
            if (it == all.end()) return;
            const auto delegate = it->group.delegate;
            // Kept, holding its final values, only when not removed on completion and filling
            // forwards; otherwise it is erased.
            const bool keep = !it->group.removedOnCompletion && (it->group.fillMode == FillMode::Forwards ||
                                                                 it->group.fillMode == FillMode::Both);
            if (keep)
                it->ended = true;
            else
                all.erase(it);
            // The delegate is copied out first, since erasing destroys the entry; it hears after
            // the list has changed.
            if (auto d = delegate.lock()) d->animationDidStop(key, true);
        });
    m_layerAnimations->running.push_back(std::move(entry));
}

bool View::hasAnimation(const std::string& key) const {
    // True also for ended groups kept for their fill.
    return m_layerAnimations &&
           std::any_of(m_layerAnimations->running.begin(), m_layerAnimations->running.end(),
                       [&](const auto& r) { return r.key == key; });
}

void View::removeAnimationForKey(const std::string& key) {
    if (!m_layerAnimations) return;
    auto& all = m_layerAnimations->running;
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.key == key; });
    if (it == all.end()) return;
    it->timer.cancel();
    // Ended groups go silently; only a group cut short reports finished = false.
    const bool ended = it->ended;
    const auto delegate = it->group.delegate;
    all.erase(it);
    if (ended) return;
    if (auto d = delegate.lock()) d->animationDidStop(key, false);
}

namespace {

// The value an animation gives its property at a time into its group; none outside its
// time unless it fills there.
std::optional<double> animatedValue(const KeyframeAnimation& a, double elapsed, double groupDuration) {
    // An animation with no duration of its own takes the group's.
    const double duration = a.duration > 0 ? a.duration : groupDuration;
    // With no time to run, it shows its last value.
    if (duration <= 0) return a.values.empty() ? std::nullopt : std::optional(a.values.back());
    const double fraction = elapsed / duration;
    if (fraction > 1) {
        const bool holds = a.fillMode == FillMode::Forwards || a.fillMode == FillMode::Both;
        // Past its end it gives no value only when it neither fills forwards nor stays.
        if (!holds && a.removedOnCompletion) return std::nullopt;
    }
    if (a.values.empty()) return std::nullopt;
    return a.valueAt(fraction);
}

template <class F> void forEachAnimatedValue(const LayerAnimations* layer, const char* keyPath, F&& f) {
    if (!layer) return;
    auto* loop = core::RunLoop::currentOrNull();
    for (const auto& r : layer->running) {
        // Ended groups and a missing loop count as at their end; elapsed is then capped at the
        // group duration.
        const double elapsed = r.ended || !loop ? r.group.duration : core::toSeconds(loop->now() - r.start);
        for (const auto& a : r.group.animations) {
            if (a.keyPath != keyPath) continue;
            if (auto v = animatedValue(a, std::min(elapsed, r.group.duration), r.group.duration)) f(*v);
        }
    }
}

} // namespace

double View::presentationAlpha() const {
    double alpha = m_alpha;
    // Groups are visited in order, so the last running opacity wins.
    forEachAnimatedValue(m_layerAnimations.get(), KeyframeAnimation::kOpacity, [&](double v) { alpha = v; });
    return alpha;
}

Transform View::presentationTransform() const {
    Transform t = m_transform;
    forEachAnimatedValue(m_layerAnimations.get(), KeyframeAnimation::kScale, [&](double v) {
        // Scales compound by multiplication; translations below add up.
        t.scaleX *= v;
        t.scaleY *= v;
    });
    forEachAnimatedValue(m_layerAnimations.get(), KeyframeAnimation::kTranslationX,
                         [&](double v) { t.translateX += v; });
    forEachAnimatedValue(m_layerAnimations.get(), KeyframeAnimation::kTranslationY,
                         [&](double v) { t.translateY += v; });
    return t;
}

void View::slideToFrame(const Rect& frame, double duration) {
    const Transform shown = presentationTransform();
    // Where the view shows now: its current center plus any extra translation a running slide
    // adds.
    const Point from{m_center.x + shown.translateX - m_transform.translateX,
                     m_center.y + shown.translateY - m_transform.translateY};
    const Point before = m_center;
    // The model frame changes at once, so layout and hit tests see the new place.
    setFrame(frame);
    // Already there: a slide under way goes on.
    if (m_center == before) return;
    const double dx = from.x - m_center.x;
    // The offset from the new center back to the shown place. Example: shown at x=100, moved to
    // x=200: dx=-100, so translationX animates from -100 to 0.
    const double dy = from.y - m_center.y;
    if (duration <= 0 || (dx == 0 && dy == 0)) {
        // No time or no distance means no slide, and any slide under way ends.
        removeAnimationForKey(kFrameSlide);
        return;
    }
    AnimationGroup slide;
    slide.duration = duration;
    for (const auto& [keyPath, offset] :
         {std::pair{KeyframeAnimation::kTranslationX, dx}, std::pair{KeyframeAnimation::kTranslationY, dy}}) {
        KeyframeAnimation shift;
        shift.keyPath = keyPath;
        shift.values = {offset, 0};
        slide.animations.push_back(std::move(shift));
    }
    // Under kFrameSlide, so it replaces a slide under way, whose delegate hears finished = false.
    addAnimation(std::move(slide), kFrameSlide);
}

} // namespace ui
