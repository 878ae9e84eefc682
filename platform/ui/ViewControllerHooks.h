#pragma once

#include <memory>

namespace ui {

class View;

// What a window asks of the controller at its root. ViewController implements it; the
// window knows controllers only through this, so the view layer does not depend on them.
class ViewControllerHooks {
public:
    virtual ~ViewControllerHooks() = default;
    // The controller's view, loaded on first access.
    virtual std::shared_ptr<View> view() = 0;
    // Around the window adding (appearing = true) or removing the controller's view:
    // begin before, end after. The controller sends its will/did appear or disappear.
    virtual void beginAppearanceTransition(bool appearing, bool animated) = 0;
    virtual void endAppearanceTransition() = 0;
};

} // namespace ui
