#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// The sign-up's information confirmation, opened by the scan screen once an activation code
// is found ("信息确认"); its rows and the steps after it come with the sign-up screens.
class RegMainInfoViewController : public ui::ViewController {
public:
    static constexpr const char* kTitle = "信息确认";

    // The "type" of the activation record's "info": 1 parent, 2 teacher, 4 student.
    void setStatusType(int type) { m_statusType = type; }
    int statusType() const { return m_statusType; }

    void viewDidLoad() override { setTitle(kTitle); }

private:
    int m_statusType = 0;
};

} // namespace school
