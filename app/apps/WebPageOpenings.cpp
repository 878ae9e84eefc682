/*
 * Pushes the screen a web page asks for onto the given navigation stack, animated; a null stack
 * opens nothing.
 */
#include "apps/WebPageOpenings.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "contacts/PersonDetailViewController.h"
#include "me/reportViewController.h"
#include "me/userCenterViewController.h"
#include "platform/ui/NavigationController.h"

namespace school {

void openFromWebPage(const std::shared_ptr<ui::NavigationController>& nav, const WebPageOpening& opening) {
    if (!nav) return;
    switch (opening.screen) {
    case WebPageOpening::Screen::PasswordReset:
        // The reset screens are not built yet: a plain screen stands in for them.
        nav->pushViewController(std::make_shared<ui::ViewController>(), true);
        return;
    case WebPageOpening::Screen::Person:
        // The signed-in user's own id opens the user center, and any other id opens that person's
        // detail screen.
        if (opening.uid == Util::getCurrentUserInfo()->uid)
            nav->pushViewController(std::make_shared<userCenterViewController>(), true);
        else
            nav->pushViewController(PersonDetailViewController::initWithUID(opening.uid), true);
        return;
    case WebPageOpening::Screen::Feedback:
        nav->pushViewController(std::make_shared<reportViewController>(), true);
        return;
    }
}

} // namespace school
