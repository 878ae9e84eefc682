#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Painter;
}

namespace ui {

class GestureRecognizer;
class Window;
struct AnimationGroup;
struct LayerAnimations;

using graphics::Color;
using graphics::EdgeInsets;
using graphics::Point;
using graphics::Rect;
using graphics::Size;
using graphics::Transform;

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// How a view follows its superview's size changes.
namespace Autoresizing {
enum : unsigned {
    None = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};
}

// Options of View::animate. Curves are accepted for the callers' sake; the end state is
// what counts here.
namespace AnimationOptions {
enum : unsigned {
    None = 0,
    AllowUserInteraction = 1 << 1,
    BeginFromCurrentState = 1 << 2,
    CurveEaseInOut = 0,
    CurveEaseIn = 1 << 16,
    CurveEaseOut = 2 << 16,
    CurveLinear = 3 << 16,
};
}

// A rectangle of the screen in a retained tree. Frames are in points in the superview's
// coordinates; bounds are the view's own coordinates (a scroll view moves its bounds'
// origin). The transform applies about the centre, after the frame.
//
// Views are always owned by std::shared_ptr (make them with std::make_shared or create()):
// a superview owns its subviews, a subview knows its superview weakly.
class View : public Responder {
public:
    explicit View(const Rect& frame = {});
    ~View() override;

    static std::shared_ptr<View> create(const Rect& frame = {}) { return std::make_shared<View>(frame); }
    std::shared_ptr<View> shared() { return std::static_pointer_cast<View>(shared_from_this()); }
    // Null while the view is not (yet) owned by a shared_ptr, as in its constructor.
    std::shared_ptr<View> sharedOrNull() { return std::static_pointer_cast<View>(weak_from_this().lock()); }

    // --- Geometry
    // The transformed frame in the superview's coordinates.
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    Transform transform() const { return m_transform; }
    void setTransform(const Transform& transform);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }

    // --- Look
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    // Inherited from the superview when not set (system blue at the top).
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    // The layer's properties, kept on the view.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(const Color& color) { m_shadowColor = color; }
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity) { m_shadowOpacity = opacity; }
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius) { m_shadowRadius = radius; }
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset) { m_shadowOffset = offset; }

    // --- Interaction
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool on) { m_exclusiveTouch = on; }
    // Whether this view takes touches at all; controls add their enabled state.
    virtual bool acceptsTouches() const { return m_userInteractionEnabled; }
    // Controls answer true: a tap on them is theirs, not a tap recognizer's of an ancestor.
    virtual bool overridesAncestorTaps() const { return false; }

    // --- Hierarchy
    View* superview() const { return m_superview; }
    std::shared_ptr<View> superviewShared() const;
    // Back to front.
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    virtual Window* window() const;
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // This view or the first descendant (depth first, back to front) with the tag.
    View* viewWithTag(int tag);
    std::shared_ptr<View> viewWithTagShared(int tag);

    // --- Layout
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Lays out this view when needed, then its subviews, recursively.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    void setNeedsDisplay() {}

    // --- Hit testing and conversion
    // point is in this view's coordinates. Skips hidden, transparent (alpha < 0.01) and
    // non-interactive views with their subtrees; the frontmost hit wins.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;
    // to / from null means window coordinates.
    Point convertPoint(Point point, const View* to) const;
    Point convertPointFrom(Point point, const View* from) const;
    Rect convertRect(const Rect& rect, const View* to) const;
    Rect convertRectFrom(const Rect& rect, const View* from) const;
    Point pointToSuperview(Point point) const;
    Point pointFromSuperview(Point point) const;

    // --- Drawing and description
    // Draws the view's own content in its bounds' coordinates. The renderer has already
    // filled the background and clipped; subviews and the border come after.
    virtual void draw(graphics::Painter& painter) const;
    // The class name shown in dumps and used by the driver's class search.
    virtual std::string className() const { return "View"; }
    // Texts the view shows itself (not those of its subviews), for dumps and finding by text.
    virtual std::vector<std::string> texts() const { return {}; }
    // Short state words for dumps ("selected", "disabled", "on", "page=2/5").
    virtual void describeState(std::vector<std::string>& out) const;
    // True for a subview that is a part of this view (a button's title label): dumps and
    // the driver's search show the part's texts through this view instead.
    virtual bool isOwnPart(const View& /*subview*/) const { return false; }

    // --- Gesture recognizers (owned by the view)
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return m_recognizers;
    }

    // --- Responder chain
    Responder* nextResponder() const override;
    // The controller whose view this is (set by the controller), next in the responder chain.
    void setViewController(std::weak_ptr<Responder> controller) { m_controller = std::move(controller); }
    std::shared_ptr<Responder> viewController() const { return m_controller.lock(); }
    // Resigns the first responder when it is this view or inside it.
    bool endEditing(bool force);

    // --- Animations
    // Runs changes when delay + duration have passed on the run loop's clock, then
    // completion(true). A zero duration and delay apply at once and complete on the next
    // turn of the loop, as the platform does.
    static void animate(double duration, std::function<void()> changes,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, double delay, unsigned options, std::function<void()> changes,
                        std::function<void(bool)> completion = {});
    // Animations scheduled on this thread that have neither completed nor been dropped with
    // their loop: a front end driving the program waits for none before it reads the screen.
    static int animationsInFlight();

    // --- Layer animations (LayerAnimation.h): key-frame animations of the opacity and the
    // scale, shown while they run and ended when their duration has passed on the clock. A
    // group added under a key in use replaces the one there.
    void addAnimation(AnimationGroup group, const std::string& key);
    bool hasAnimation(const std::string& key) const;
    // Takes the group off before its end (its delegate hears finished = false).
    void removeAnimationForKey(const std::string& key);
    // What is drawn now: the alpha and the transform with the running animations' values.
    double presentationAlpha() const;
    Transform presentationTransform() const;
    // Puts the view at frame at once (layout and hit tests find it there) and draws it sliding
    // there, over duration on the run loop's clock, from where it showed (a slide under way
    // goes on from its present place; one to where the view already is goes on as it was).
    // The slide is the layer animation kFrameSlide.
    static constexpr const char* kFrameSlide = "frameSlide";
    void slideToFrame(const Rect& frame, double duration);

protected:
    // Hierarchy hooks, in the platform's order.
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}
    // Called after the bounds' size changed (the view already needs layout).
    virtual void boundsSizeDidChange(Size /*oldSize*/) {}

    // The window this view's subtree belongs to (a Window answers itself).
    virtual Window* windowForSubviews() const { return m_window; }

private:
    friend class Window;
    // Sets the window of the subtree without the move hooks.
    void setWindowRecursively(Window* window);
    void attach(std::shared_ptr<View> view, std::size_t index);
    void detachFromSuperview();
    void notifyWindowRecursively(Window* window, bool did);
    void resizeSubviews(Size oldSize);
    void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
    Point pointToWindow(Point point) const;
    Point pointFromWindow(Point point) const;

    Point m_center;
    Rect m_bounds;
    Transform m_transform;
    unsigned m_autoresizingMask = Autoresizing::None;
    bool m_autoresizesSubviews = true;

    int m_tag = 0;
    bool m_hidden = false;
    double m_alpha = 1.0;
    bool m_opaque = true;
    Color m_backgroundColor = Color::clear();
    std::optional<Color> m_tintColor;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::black();
    bool m_clipsToBounds = false;
    Color m_shadowColor = Color::black();
    double m_shadowOpacity = 0;
    double m_shadowRadius = 3;
    Size m_shadowOffset{0, -3};

    bool m_userInteractionEnabled = true;
    bool m_exclusiveTouch = false;
    bool m_needsLayout = true;

    // Non-owning back links: a superview clears them when it lets a subview go or dies,
    // a window when it dies.
    View* m_superview = nullptr;
    Window* m_window = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    std::weak_ptr<Responder> m_controller;
    std::unique_ptr<LayerAnimations> m_layerAnimations;
};

} // namespace ui
