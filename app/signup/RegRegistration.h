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

    // `refused` runs once a refusal or a failure has been dealt with: the sender enables its
    // send button again, so that the user may correct and send once more. A registration that
    // succeeded used the activation code up: the button stays off while the finish step slides
    // in over it, so that a second tap sends nothing. `beforeFinish` runs just before the
    // finish step is pushed.
    static void send(const std::shared_ptr<ui::ViewController>& sender, std::function<void()> refused,
                     std::function<void()> beforeFinish = {});
};

} // namespace school
