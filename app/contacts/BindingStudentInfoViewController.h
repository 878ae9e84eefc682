#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace school {

// "学生详情": one student bound to the signed-in parent.
class BindingStudentInfoViewController : public ui::ViewController {
public:
    // The bound-student record ("uid", "xm").
    void setStuInfo(foundation::Value stuInfo) { m_stuInfo = std::move(stuInfo); }
    const foundation::Value& stuInfo() const { return m_stuInfo; }
    void viewDidLoad() override { setTitle("学生详情"); }

private:
    foundation::Value m_stuInfo;
};

} // namespace school
