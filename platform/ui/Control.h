#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

namespace ControlEvent {
enum : unsigned {
    TouchDown = 1 << 0,
    TouchDownRepeat = 1 << 1,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    TouchDragEnter = 1 << 4,
    TouchDragExit = 1 << 5,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
    EditingDidBegin = 1 << 16,
    EditingChanged = 1 << 17,
    EditingDidEnd = 1 << 18,
    EditingDidEndOnExit = 1 << 19,
    AllTouchEvents = 0x00000FFF,
    AllEditingEvents = 0x000F0000,
    AllEvents = 0xFFFFFFFF,
};
}

// Bits of a control's state; per-state properties are looked up by these.
namespace ControlState {
enum : unsigned { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };
}

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into target-actions: touch down, drags, touch up inside or
// outside (inside means within 70 points of the bounds, as on the platform), value
// changes and editing events. Targets are held weakly: the action of a target that is
// gone is skipped. Inside a scroll view, a finger that moves along a direction the scroll
// view scrolls is the scroll view's: the control gets a touch cancel and the scroll view the
// touch, from where it went down.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    explicit Control(const Rect& frame = {});

    void addTarget(std::weak_ptr<void> target, unsigned events, Action action);
    void addTarget(std::weak_ptr<void> target, unsigned events, std::function<void()> action);
    // An action without a target, kept as long as the control. Capture nothing that owns
    // the control strongly.
    void addAction(unsigned events, Action action);
    // Removes the target's actions for those events (null: the actions without target).
    void removeTarget(const void* target, unsigned events = ControlEvent::AllEvents);
    // Number of actions registered for any of the events (for tests and dumps).
    std::size_t actionCount(unsigned events) const;
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return m_vAlign; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    bool acceptsTouches() const override { return isUserInteractionEnabled() && m_enabled; }
    bool overridesAncestorTaps() const override { return true; }
    std::string className() const override { return "Control"; }
    void describeState(std::vector<std::string>& out) const override;

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

protected:
    // Tracking hooks for subclasses (a switch toggles on end, a text field focuses).
    virtual bool beginTracking(const Touch& /*touch*/) { return true; }
    virtual bool continueTracking(const Touch& /*touch*/) { return true; }
    virtual void endTracking(const Touch& /*touch*/) {}
    virtual void cancelTracking() {}
    // After enabled, selected or highlighted changed.
    virtual void controlStateDidChange() {}
    bool touchIsInside(const Touch& touch) const;

private:
    struct Entry {
        std::weak_ptr<void> target;
        const void* key = nullptr;
        bool hasTarget = false;
        unsigned events = 0;
        Action action;
    };
    std::vector<Entry> m_actions;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    // The touch as it went down, and the scroll view it went to once it moved as a drag.
    Touch m_touchDown;
    std::weak_ptr<View> m_dragTakenBy;
    ContentHorizontalAlignment m_hAlign = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_vAlign = ContentVerticalAlignment::Center;
};

} // namespace ui
