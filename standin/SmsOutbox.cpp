/*
 * Keeps the SMS codes of each phone number in a map guarded by one mutex. send checks the
 * wrong-code locks, forgets day-old records, applies the per-number, per-address and per-user
 * bounds, then appends a fresh code. take checks only the newest code and counts wrong tries
 * against it, while usableCode and codesOfTheDay read the same records. numberAt trims a record to
 * its last day before every use, so an old message never counts toward the daily bound.
 */
#include "standin/SmsOutbox.h"

#include "platform/crypto/Crypto.h"
#include "standin/LoginThrottle.h"

#include <algorithm>

namespace standin {

namespace {

constexpr std::chrono::hours kSmsDay{24};
constexpr std::chrono::hours kSmsHour{1};

// True as soon as one key is locked; an empty list of keys is never locked.
bool anyLocked(LoginThrottle& misses, const std::vector<std::string>& keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& key) { return misses.isLocked(key); });
}

} // namespace

// Each round asks only for the digits still missing, so a byte rejected as unfair is replaced in
// the next round. Example: for three digits, the bytes 7, 253 and 41 give "71", and one more byte
// is drawn. A digits of zero or less gives an empty code.
std::string SmsOutbox::newCode(int digits, const RandomBytes& random) {
    // 250 is the largest multiple of 10 a byte holds: a byte below it gives each digit 25 ways;
    // the bytes from 250 on would favour 0 to 5, so they are drawn again.
    constexpr std::uint8_t kFairBytes = 250;
    std::string code;
    while (code.size() < static_cast<std::size_t>(digits))
        for (std::uint8_t byte : random(static_cast<std::size_t>(digits) - code.size()))
            if (byte < kFairBytes) code.push_back(static_cast<char>('0' + byte % 10));
    return code;
}

SmsOutbox::SmsOutbox(LimitClock now)
    : m_now(now), m_perAddress({{kMostPerAddressAnHour, kSmsHour}}, now),
      m_perUser({{kMostPerUserAnHour, kSmsHour}}, now) {}

SmsOutbox::Number* SmsOutbox::numberAt(const std::string& phone, TimePoint now) {
    auto it = m_numbers.find(phone);
    if (it == m_numbers.end()) return nullptr;
    auto& sent = it->second.sent;
    // A message sent exactly one day ago already counts as gone.
    while (!sent.empty() && sent.front().sentAt <= now - kSmsDay)
        sent.pop_front();
    // An emptied record is erased, so the map holds only numbers that got a message within the
    // last day.
    if (sent.empty()) {
        m_numbers.erase(it);
        return nullptr;
    }
    return &it->second;
}

bool SmsOutbox::usable(const Number& number, TimePoint now) const {
    // Only the newest message is looked at, so sending a new code makes every earlier one
    // untakeable. Example: a code sent at 12:00 can be taken at 12:09:59 and is dead at 12:10.
    return !number.used && number.wrongTries < kMostWrongTries && now - number.sent.back().sentAt < kLifetime;
}

SmsOutbox::Sending SmsOutbox::send(const std::string& phone, const Sender& sender, LoginThrottle& misses,
                                   const std::vector<std::string>& keys) {
    // A locked key refuses the sending before any hourly bound is counted.
    if (anyLocked(misses, keys)) return Sending::TooSoon;
    std::lock_guard lock(m_mutex);
    const TimePoint now = m_now();
    // Numbers nobody wrote to for a day are forgotten.
    std::erase_if(m_numbers,
                  [&](const auto& entry) { return entry.second.sent.back().sentAt <= now - kSmsDay; });
    if (const Number* number = numberAt(phone, now)) {
        if (now - number->sent.back().sentAt < kResendAfter) return Sending::TooSoon;
        if (number->sent.size() >= kMostPerNumberADay) return Sending::TooMany;
    }
    const std::string addressKey = "address " + sender.address;
    const std::string userKey = sender.user ? "user " + std::to_string(*sender.user) : std::string();
    // Both hourly bounds are checked before either is taken, so a refusal by one bound uses up
    // nothing of the other.
    if (m_perAddress.full(addressKey) || (sender.user && m_perUser.full(userKey))) return Sending::TooMany;
    (void)m_perAddress.take(addressKey);
    if (sender.user) (void)m_perUser.take(userKey);
    // The first code of a number creates its record. wrongTries and used are reset because they
    // belong to the newest code only.
    Number& number = m_numbers[phone];
    number.sent.push_back({newCode(kDigits, crypto::randomBytes), now});
    number.wrongTries = 0;
    number.used = false;
    return Sending::Sent;
}

SmsOutbox::Checked SmsOutbox::take(const std::string& phone, const std::string& code) {
    std::lock_guard lock(m_mutex);
    const TimePoint now = m_now();
    Number* number = numberAt(phone, now);
    if (!number || !usable(*number, now)) return Checked::Dead;
    // Each wrong answer counts toward the five. The fifth makes usable false, so the next take
    // gives Dead even for the right code.
    if (!crypto::constantTimeEquals(number->sent.back().code, code)) {
        ++number->wrongTries;
        return Checked::Wrong;
    }
    number->used = true;
    return Checked::Right;
}

SmsOutbox::Checked SmsOutbox::take(const std::string& phone, const std::string& code, LoginThrottle& misses,
                                   const std::vector<std::string>& keys) {
    // A locked key gives Dead without touching the code or its tries.
    if (anyLocked(misses, keys)) return Checked::Dead;
    const Checked checked = take(phone, code);
    // Dead counts as a miss as well, so repeated tries at a used or expired code still feed the
    // locks.
    if (checked != Checked::Right)
        for (const auto& key : keys)
            misses.failed(key);
    return checked;
}

std::optional<std::string> SmsOutbox::usableCode(const std::string& phone) {
    std::lock_guard lock(m_mutex);
    const TimePoint now = m_now();
    const Number* number = numberAt(phone, now);
    if (!number || !usable(*number, now)) return std::nullopt;
    return number->sent.back().code;
}

std::vector<std::string> SmsOutbox::codesOfTheDay(const std::string& phone) {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    if (const Number* number = numberAt(phone, m_now()))
        for (const Message& m : number->sent)
            out.push_back(m.code);
    return out;
}

int smsSendingAnswer(SmsOutbox::Sending sending) {
    constexpr int kTooSoon = 8;
    constexpr int kTooMany = 16;
    switch (sending) {
    case SmsOutbox::Sending::Sent:
        return 0;
    case SmsOutbox::Sending::TooSoon:
        return kTooSoon;
    case SmsOutbox::Sending::TooMany:
        break;
    }
    // Reached by TooMany, and by any value outside the three named ones.
    return kTooMany;
}

} // namespace standin
