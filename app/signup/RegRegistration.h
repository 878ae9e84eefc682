#pragma once

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

namespace school {

// The registration request of the sign-up steps that send it (the student's password step,
// the parents' and teachers' phone step). Sends "/reg" made from the sign-up pad, says each
// refusal and a transport failure in an alert and, on success, opens the session of the new
// account and pushes the finish step on the sender's stack.
class RegRegistration {
public:
    RegRegistration() = delete;

    // `settled` runs once the answer or the failure has been dealt with (the sender's send
    // button is enabled again); `beforeFinish` runs just before the finish step is pushed.
    static void send(const std::shared_ptr<ui::ViewController>& sender, std::function<void()> settled,
                     std::function<void()> beforeFinish = {});
};

} // namespace school
