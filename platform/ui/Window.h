#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewControllerHooks.h"

#include <memory>
#include <vector>

namespace ui {

class ViewController;

// The root of a view tree on the screen. It holds the root view controller's view at the
// back and anything shown over it (alerts, toasts on the key window) in front, lays the
// tree out once per turn of the run loop after a change, and delivers touches: to the
// gesture recognizers of the hit view and its ancestors first, then to the view.
class Window : public View {
public:
    explicit Window(const Rect& frame);
    Window(); // the main screen's bounds
    ~Window() override;
    static std::shared_ptr<Window> create() { return std::make_shared<Window>(); }

    Window* window() const override { return const_cast<Window*>(this); }
    std::string className() const override { return "Window"; }

    // Makes this the application's key window and shows its root controller's view.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    bool isVisible() const { return m_visible; }

    // The root controller's view fills the window, behind everything else. Replacing the
    // root removes the old controller's view (with its disappearance calls).
    void setRootViewController(std::shared_ptr<ViewControllerHooks> controller);
    std::shared_ptr<ViewControllerHooks> rootViewControllerHooks() const { return m_root; }
    // Typed access; T is complete where this is used.
    template <class T = ViewController> std::shared_ptr<T> rootViewController() const {
        return std::dynamic_pointer_cast<T>(m_root);
    }

    // --- Touch delivery (the test driver and the program's input front-end). Points are
    // in window coordinates. One finger at a time.
    void touchDown(Point point);
    void touchMove(Point point);
    void touchUp(Point point);
    void touchCancel();
    bool isTracking() const { return m_tracking.active; }
    // The view that received the current (or last) touch.
    std::shared_ptr<View> trackedView() const { return m_tracking.view.lock(); }

    // Called by views that need layout: one pass on the next turn of the loop.
    void scheduleLayout();

protected:
    Window* windowForSubviews() const override { return const_cast<Window*>(this); }
    void layoutSubviews() override;

private:
    void showRoot();
    void deliver(TouchPhase phase, Point point);
    void recognizerChanged(GestureRecognizer& recognizer);

    struct Tracking {
        bool active = false;
        Touch touch;
        std::weak_ptr<View> view;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        bool viewCancelled = false;
    };
    std::shared_ptr<ViewControllerHooks> m_root;
    bool m_rootShown = false;
    bool m_visible = false;
    bool m_layoutScheduled = false;
    Tracking m_tracking;
    core::TimePoint m_lastTapTime{};
    Point m_lastTapPoint{-1000, -1000};
    int m_lastTapCount = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ui
