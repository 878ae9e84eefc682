#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>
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
// responder says it can perform and sends the chosen one to it.
class EditActions {
public:
    virtual ~EditActions() = default;
    virtual bool canPerformAction(EditAction action) const = 0;
    virtual void copy() {}
};

// The one edit menu of the application: a small dark bar of commands above a rectangle of
// a view (below it when there is no room above). It shows the commands the first responder
// can perform; a tap on one sends it to that responder and hides the menu, a tap anywhere
// else only hides it. Showing and hiding post the will/did notifications.
class MenuController {
public:
    static MenuController& shared();

    void setTargetRect(const Rect& rect, const std::shared_ptr<View>& view);
    bool isMenuVisible() const;
    // Shows nothing when the first responder can perform no command or the target view is
    // in no window.
    void setMenuVisible(bool visible, bool animated = false);
    // The titles of the commands shown ("拷贝"), empty while hidden.
    std::vector<std::string> itemTitles() const;

    static constexpr const char* kCopyTitle = "拷贝";

private:
    void show();
    void hide();
    void perform(EditAction action);

    Rect m_targetRect;
    std::weak_ptr<View> m_targetView;
    std::weak_ptr<Responder> m_responder;
    std::weak_ptr<View> m_overlay;
    std::vector<std::pair<EditAction, std::string>> m_items;
};

} // namespace ui
