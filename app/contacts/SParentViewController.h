#pragma once

#include "platform/ui/ViewController.h"

#include <string>

namespace school {

// A student's guardians, for the student's user id; the screen itself comes with the
// contacts' rosters.
class SParentViewController : public ui::ViewController {
public:
    static std::shared_ptr<SParentViewController> initWihtUID(std::string uid) {
        auto screen = std::make_shared<SParentViewController>();
        screen->uid = std::move(uid);
        return screen;
    }
    std::string uid;
};

} // namespace school
