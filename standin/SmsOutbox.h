#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

// The text messages the stand-in would have sent: codes per mobile number, newest last.
// Nobody receives them here, so tests and people read them at the admin interface; they are
// never logged. Any road that proves a number by SMS (a change of number, a sign-up, a
// password reset) sends and checks its codes here. Thread-safe.
class SmsOutbox {
public:
    static constexpr int kDigits = 6;

    // A new random code for the number.
    std::string send(const std::string& phone);
    // Whether the code is the newest sent to the number; a matching one is used up.
    bool take(const std::string& phone, const std::string& code);
    // The codes sent to the number and not used, oldest first.
    std::vector<std::string> codes(const std::string& phone) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::string>> m_codes;
};

} // namespace standin
