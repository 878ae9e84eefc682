#include "standin/SmsOutbox.h"

#include "platform/crypto/Crypto.h"

namespace standin {

std::string SmsOutbox::send(const std::string& phone) {
    const auto bytes = crypto::randomBytes(kDigits);
    std::string code;
    for (int i = 0; i < kDigits; ++i)
        code.push_back(static_cast<char>('0' + bytes[static_cast<std::size_t>(i)] % 10));
    std::lock_guard lock(m_mutex);
    m_codes[phone].push_back(code);
    return code;
}

bool SmsOutbox::take(const std::string& phone, const std::string& code) {
    std::lock_guard lock(m_mutex);
    auto it = m_codes.find(phone);
    if (it == m_codes.end() || it->second.empty()) return false;
    if (!crypto::constantTimeEquals(it->second.back(), code)) return false;
    m_codes.erase(it);
    return true;
}

std::vector<std::string> SmsOutbox::codes(const std::string& phone) const {
    std::lock_guard lock(m_mutex);
    auto it = m_codes.find(phone);
    return it == m_codes.end() ? std::vector<std::string>{} : it->second;
}

} // namespace standin
