#pragma once

#include "common/requests/LoginRequest.h"
#include "platform/core/Result.h"

#include <string>

namespace school {

// What the user is told of a "/login" that the security server answered without a session: the
// alert "登录失败" with the message of the answer's state and the one button "确定". The log-in
// screen tells every refusal so; the main tab bar tells so a refused re-login, but for the
// password's (its own toast).
struct LoginRefusal {
    // The message of a refused answer; `answer` holds an error when it was not read (no state,
    // or a state 0 without its session).
    // remembered: the password sent was the one the program kept from an earlier log-in, not
    // one just typed, so that a wrong password means it was changed since.
    static std::string message(const core::Result<LoginRequest::Answer>& answer, bool remembered);
    static void show(const std::string& message);
};

} // namespace school
