#pragma once

#include <memory>
#include <string>

namespace ui {
class NavigationController;
}

namespace school {

// The screens of other features that a web page opens ("openUI"), pushed animated on the
// page's navigation stack. Kept in one place so that the page names no other feature's screen.
struct WebPageOpening {
    enum class Screen { PasswordReset, Person, Feedback };
    Screen screen;
    // PasswordReset: the user type (4 student, 1 parent, 2 teacher); Person: the user id.
    int utype = 0;
    std::string uid;
};

void openFromWebPage(const std::shared_ptr<ui::NavigationController>& nav, const WebPageOpening& opening);

} // namespace school
