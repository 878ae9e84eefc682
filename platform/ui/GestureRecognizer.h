#pragma once

#include "platform/core/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;
class Window;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Watches the touches of its view (and the view's subviews) before the views get them.
// Discrete recognizers (tap) go from Possible to Ended; continuous ones (long press, pan)
// go Began, Changed ..., Ended. Once one recognizer of a touch has begun, the others of
// that touch fail, and with cancelsTouchesInView the view gets touchesCancelled.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;
    virtual ~GestureRecognizer();

    // The action runs only while the target is alive.
    void addTarget(std::weak_ptr<void> target, Action action);
    // An action without a target: it lives as long as the recognizer.
    void addAction(Action action);
    void removeTarget(const void* target);

    View* view() const { return m_view; }
    GestureState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    // Disabling cancels a gesture in progress.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    // The delegate's say on a new touch (its hit view, its place): false leaves the touch to
    // the views and the other recognizers. None: every touch.
    using ShouldReceiveTouch = std::function<bool(const Touch&)>;
    void setShouldReceiveTouch(ShouldReceiveTouch filter) { m_shouldReceiveTouch = std::move(filter); }
    bool shouldReceiveTouch(const Touch& touch) const {
        return !m_shouldReceiveTouch || m_shouldReceiveTouch(touch);
    }
    // Where the touch is (or was last), in v's coordinates (null: window).
    graphics::Point locationInView(const View* v) const;
    // Holds this recognizer's beginning or end back while other, having seen the touches, may
    // still recognize: a single tap that waits until the double tap beside it has failed, and
    // fails itself when the double tap succeeds. Held weakly.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    virtual std::string className() const { return "GestureRecognizer"; }

    // Called by the window while it delivers touches.
    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);
    // Back to Possible, forgetting the last gesture.
    virtual void reset();
    bool isFinished() const {
        return m_state == GestureState::Ended || m_state == GestureState::Cancelled ||
               m_state == GestureState::Failed;
    }

protected:
    void setState(GestureState state);
    const Touch* lastTouch() const { return m_hasTouch ? &m_lastTouch : nullptr; }

private:
    friend class View;
    friend class Window;
    void setView(View* view) { m_view = view; }
    void rememberTouch(const Touches& touches);
    // Whether the recognizer this one waits for may still recognize.
    bool waitsForFailure() const;
    // The recognizer this one waits for has come to an end state.
    void requiredRecognizerEnded(GestureState otherState);

    struct Target {
        std::weak_ptr<void> target;
        const void* key = nullptr;
        bool hasTarget = false;
        Action action;
    };
    View* m_view = nullptr;
    GestureState m_state = GestureState::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    ShouldReceiveTouch m_shouldReceiveTouch;
    std::vector<Target> m_targets;
    Touch m_lastTouch;
    bool m_hasTouch = false;
    // Has seen a touch since its last reset.
    bool m_engaged = false;
    std::weak_ptr<GestureRecognizer> m_requiredToFail;
    std::vector<std::weak_ptr<GestureRecognizer>> m_dependents;
    // The state held back while the required recognizer may still recognize.
    std::optional<GestureState> m_deferred;
    // Set by the window during a touch, told when this recognizer begins or ends.
    std::function<void(GestureRecognizer&)> m_stateObserver;
};

// Recognizes numberOfTapsRequired taps close together in time (0.35 s) and place.
class TapGestureRecognizer : public GestureRecognizer {
public:
    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = taps < 1 ? 1 : taps; }
    std::string className() const override { return "TapGestureRecognizer"; }

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void reset() override;

private:
    int m_tapsRequired = 1;
    int m_taps = 0;
    graphics::Point m_start;
    core::TimerHandle m_timeout;
};

// Begins when a touch stays down for minimumPressDuration without moving further than
// allowableMovement; Changed on moves after that; Ended when the finger lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }
    std::string className() const override { return "LongPressGestureRecognizer"; }

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void reset() override;

private:
    double m_minimumPressDuration = 0.5;
    double m_allowableMovement = 10;
    graphics::Point m_start;
    core::TimerHandle m_timer;
};

// Begins once the touch has moved more than 10 points; translation is measured from
// where the touch went down (or from the last setTranslation).
class PanGestureRecognizer : public GestureRecognizer {
public:
    graphics::Point translationInView(const View* v) const;
    void setTranslation(graphics::Point translation, const View* v);
    // Points per second over the last move.
    graphics::Point velocityInView(const View* v) const;
    std::string className() const override { return "PanGestureRecognizer"; }

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void reset() override;

private:
    graphics::Point m_start; // window coordinates
    graphics::Point m_previous;
    double m_lastInterval = 0;
};

} // namespace ui
