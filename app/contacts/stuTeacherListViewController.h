#pragma once

#include "platform/ui/ViewController.h"

#include <string>

namespace school {

// A student's teachers, for the student's user id; the screen itself comes with the
// contacts' rosters.
class stuTeacherListViewController : public ui::ViewController {
public:
    static std::shared_ptr<stuTeacherListViewController> initWithGPID(std::string uid) {
        auto screen = std::make_shared<stuTeacherListViewController>();
        screen->uid = std::move(uid);
        return screen;
    }
    std::string uid;
};

} // namespace school
