#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// The personal centre, made plainly by the "me" tab; its profile rows, editors and head
// picture come with the personal-centre screens.
class userCenterViewController : public ui::ViewController {
public:
    void viewDidLoad() override { setTitle("个人中心"); }
};

} // namespace school
