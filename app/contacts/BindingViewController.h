#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// A parent's bound students, made plainly by the "me" tab; its rows and the road to the
// scan screen come with the binding screens.
class BindingViewController : public ui::ViewController {
public:
    void viewDidLoad() override { setTitle("绑定学生"); }
};

} // namespace school
