#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Button;
class Responder;

inline constexpr const char* kMenuControllerWillShowMenuNotification =
    "UIMenuControllerWillShowMenuNotification";
inline constexpr const char* kMenuControllerDidShowMenuNotification =
    "UIMenuControllerDidShowMenuNotification";
inline constexpr const char* kMenuControllerWillHideMenuNotification =
    "UIMenuControllerWillHideMenuNotification";
inline constexpr const char* kMenuControllerDidHideMenuNotification =
    "UIMenuControllerDidHideMenuNotification";

// The standard commands of the edit menu that the screens offer.
enum class EditAction { Copy };

// What a responder offers to the edit menu: the menu lists the commands that the first
// responder says it can perform and sends the chosen one to it. A screen's own menu items
// name their action; the responder says which names it performs.
class EditActions {
public:
    virtual ~EditActions() = default;
    virtual bool canPerformAction(EditAction action) const = 0;
    virtual bool canPerformAction(std::string_view /*action*/) const { return false; }
    virtual void copy() {}
    virtual void performAction(std::string_view /*action*/) {}
};

// An item of a screen's own, shown after the standard commands.
struct MenuItem {
    std::string title;
    std::string action;
    bool operator==(const MenuItem&) const = default;
};

// Where the menu's arrow points: Down puts the menu above its target, Up below it; Default
// prefers above and goes below where there is no room.
enum class MenuArrowDirection { Default, Up, Down };

// The one edit menu of the application: a small dark bar of commands above a rectangle of
// a view (below it when there is no room above). It shows the commands the first responder
// can perform; a tap on one sends it to that responder and hides the menu, a tap anywhere
// else only hides it. Showing and hiding post the will/did notifications.
class MenuController {
public:
    static MenuController& shared();

    void setTargetRect(const Rect& rect, const std::shared_ptr<View>& view);
    // The screen's own items, kept until replaced (as the platform's shared menu keeps them).
    void setMenuItems(std::vector<MenuItem> items) { m_menuItems = std::move(items); }
    const std::vector<MenuItem>& menuItems() const { return m_menuItems; }
    void setArrowDirection(MenuArrowDirection direction) { m_arrowDirection = direction; }
    MenuArrowDirection arrowDirection() const { return m_arrowDirection; }
    bool isMenuVisible() const;
    // Shows nothing when the first responder can perform no command or the target view is
    // in no window.
    void setMenuVisible(bool visible, bool animated = false);
    // The titles of the commands shown ("拷贝"), empty while hidden.
    std::vector<std::string> itemTitles() const;
    // Where the menu's bar stands in its window; empty while hidden.
    Rect menuFrame() const;

    static constexpr const char* kCopyTitle = "拷贝";

private:
    void show();
    void hide();
    // A standard command, or a screen's item by its action.
    struct Shown {
        std::optional<EditAction> standard;
        std::string action;
        std::string title;
    };
    void perform(const Shown& item);

    Rect m_targetRect;
    std::weak_ptr<View> m_targetView;
    std::weak_ptr<Responder> m_responder;
    std::weak_ptr<View> m_overlay;
    std::weak_ptr<View> m_bar;
    std::vector<Shown> m_items;
    std::vector<MenuItem> m_menuItems;
    MenuArrowDirection m_arrowDirection = MenuArrowDirection::Default;
};

} // namespace ui
