#pragma once

#include "platform/graphics/Geometry.h"

#include <string>

namespace ui {

// What the test driver needs of views it cannot drive through touches alone. The classes
// that show such views implement these next to View.

// Views shown over a window with buttons pressed by index: alerts and action sheets.
// The driver presses on the frontmost visible one.
class AlertDriving {
public:
    virtual ~AlertDriving() = default;
    virtual int numberOfButtons() const = 0;
    virtual std::string buttonTitleAtIndex(int index) const = 0;
    // As a touch on that button would: the delegate or callback gets the index, then the
    // view goes away.
    virtual void pressButtonAtIndex(int index) = 0;
};

// Views the driver drags like a finger: scroll views, tables, collections.
class ScrollDriving {
public:
    virtual ~ScrollDriving() = default;
    // A finger goes down on the content (will-begin-dragging).
    virtual void beginDragging() = 0;
    // The finger moves by delta: the content follows it (a finger moving down by 20 moves
    // the content offset up by 20), past the edges too while the finger is down.
    // Reports did-scroll.
    virtual void dragBy(graphics::Point delta) = 0;
    // The finger lifts: did-end-dragging; pulls past the edges trigger what they trigger
    // (refresh controls), and the offset settles back within its limits.
    virtual void endDragging() = 0;
    virtual graphics::Point contentOffset() const = 0;
    virtual graphics::Size contentSize() const = 0;
    virtual graphics::EdgeInsets contentInset() const = 0;
    // Pulls past the top (or the end) far enough to start the refresh control there.
    virtual void pullDown() = 0;
    virtual void pullUp() = 0;
};

} // namespace ui
