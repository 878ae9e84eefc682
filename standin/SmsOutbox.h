#pragma once

#include "standin/LimitClock.h"
#include "standin/RateLimit.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

class LoginThrottle;

// The text messages the stand-in would have sent, and the codes they carry. Nobody receives
// them here, so tests and people read them at the admin interface; they are never logged. Any
// road that proves a number by SMS (a change of number, a sign-up, a password reset) sends and
// checks its codes here.
//
// A code is a secret of six digits, so it must not be guessable: only the newest code of a
// number counts, once, for ten minutes, and it dies at its fifth wrong try. Sending is bounded
// too: a number gets one code a minute and ten a day, and an address and a user only so many
// an hour, so that nobody floods a phone or runs up the cost of messages. Thread-safe.
class SmsOutbox {
public:
    static constexpr int kDigits = 6;
    static constexpr std::chrono::minutes kLifetime{10};
    static constexpr int kMostWrongTries = 5;
    static constexpr std::chrono::seconds kResendAfter{60};
    static constexpr std::size_t kMostPerNumberADay = 10;
    static constexpr std::size_t kMostPerAddressAnHour = 20;
    static constexpr std::size_t kMostPerUserAnHour = 10;

    explicit SmsOutbox(LimitClock now = std::chrono::steady_clock::now);

    // Who asks for a code: the address the request came from and, with a session, its user.
    struct Sender {
        std::string address;
        std::optional<std::int64_t> user;
    };
    enum class Sending {
        Sent,
        // The number had a code less than a minute ago, or the number or the sender is locked
        // by wrong codes: a code sent now could not be used.
        TooSoon,
        // The number had ten today, or the sender had its share of the hour.
        TooMany,
    };
    // A new random code for the number, in place of any earlier one, unless one of the keys of
    // the locks of wrong codes (the number's, the sender's) is locked.
    Sending send(const std::string& phone, const Sender& sender, LoginThrottle& misses,
                 const std::vector<std::string>& keys);

    enum class Checked {
        Right, // and used up
        Wrong, // a try of the code's five
        Dead,  // none was sent, or it was used, ran out or took five wrong tries
    };
    // Checks a code under the locks of wrong codes: while one of the keys (a number, an address,
    // a user) is locked nothing is checked and the code counts as dead; a code that is not right
    // is a miss of every key.
    Checked take(const std::string& phone, const std::string& code, LoginThrottle& misses,
                 const std::vector<std::string>& keys);

    // The code the number can use now, if any.
    std::optional<std::string> usableCode(const std::string& phone);
    // The codes sent to the number within the last day, oldest first.
    std::vector<std::string> codesOfTheDay(const std::string& phone);

    // A code of `digits` digits from the random bytes `random` gives, each digit as likely as
    // any other.
    using RandomBytes = std::function<std::vector<std::uint8_t>(std::size_t)>;
    static std::string newCode(int digits, const RandomBytes& random);

private:
    // The check itself, without the locks.
    Checked take(const std::string& phone, const std::string& code);

    using TimePoint = std::chrono::steady_clock::time_point;
    struct Message {
        std::string code;
        TimePoint sentAt;
    };
    struct Number {
        std::deque<Message> sent; // within the last day, newest last
        int wrongTries = 0;       // of the newest
        bool used = false;        // the newest
    };
    // The number's record with what left the day dropped; null when nothing is left.
    Number* numberAt(const std::string& phone, TimePoint now);
    bool usable(const Number& number, TimePoint now) const;

    LimitClock m_now;
    std::mutex m_mutex;
    std::map<std::string, Number> m_numbers;
    RateLimit m_perAddress;
    RateLimit m_perUser;
};

// What "/sms" ("state") and "/sendUpdatePhoneSMS" ("err") answer to a sending: 0 sent, 8 the
// number asked again within a minute or is locked ("sending the code failed, try again"), 16 too
// many ("sending failed").
int smsSendingAnswer(SmsOutbox::Sending sending);

} // namespace standin
