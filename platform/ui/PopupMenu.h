#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Button;

// One entry of a pop-up menu: its title, an optional picture, and what choosing it does.
struct PopupMenuItem {
    std::string title;
    std::shared_ptr<graphics::Image> image;
    std::function<void()> action;
};

// A small dark menu of entries under a rectangle of a view, pointing at it, over that whole
// view. Choosing an entry closes the menu and then runs its action; a touch anywhere else
// only closes it. At most one menu shows in a view: a new one takes the old one's place.
class PopupMenu : public View {
public:
    // Shows the entries, in order, below fromRect (in view's coordinates), or above it when
    // there is no room below; returns the menu.
    static std::shared_ptr<PopupMenu> showMenuInView(View& view, const Rect& fromRect,
                                                     std::vector<PopupMenuItem> items);
    // The menu showing in the view, if any.
    static std::shared_ptr<PopupMenu> shownIn(View& view);

    explicit PopupMenu(std::vector<PopupMenuItem> items);

    const std::vector<PopupMenuItem>& items() const { return m_items; }
    // The panel holding the entries' buttons, in order.
    const std::shared_ptr<View>& panel() const { return m_panel; }
    void dismissMenu();
    // As a tap on the entry.
    void chooseItemAtIndex(std::size_t index);

    std::string className() const override { return "PopupMenu"; }

    static constexpr double kRowHeight = 44;
    static constexpr double kMinWidth = 120;
    static constexpr double kArrowSize = 8;
    static constexpr double kFontSize = 16;

private:
    void layOut(const Rect& bounds, const Rect& fromRect);

    std::vector<PopupMenuItem> m_items;
    std::shared_ptr<View> m_panel;
    std::shared_ptr<View> m_arrow;
};

} // namespace ui
