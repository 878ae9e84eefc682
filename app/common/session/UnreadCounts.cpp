#include "common/session/UnreadCounts.h"

#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/MessageStore.h"
#include "common/widgets/TextHelpers.h"
#include "platform/core/Log.h"
#include "platform/foundation/NotificationCenter.h"

namespace school {

using foundation::Value;

UnreadCounts::UnreadCounts(std::shared_ptr<UserData> user) : m_user(std::move(user)) {}

UnreadCounts UnreadCounts::current() {
    return UnreadCounts(Util::getCurrentUserInfo());
}

std::string UnreadCounts::keyOf(const std::string& conversation) {
    return Value(numberWithString(Value(conversation))).describe();
}

std::uint64_t UnreadCounts::clamped(const Value& count) {
    const std::int64_t n = count.integerValue();
    return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}

std::uint64_t UnreadCounts::sum(const Value& counts) {
    std::uint64_t total = 0;
    if (!counts.isDictionary()) return total;
    for (const auto& [key, count] : counts.dict())
        total += clamped(count);
    return total;
}

std::uint64_t UnreadCounts::total() const {
    return m_user->unread().unreadCount;
}

std::uint64_t UnreadCounts::of(const std::string& key) const {
    return m_user->unread().uRdCnt.isDictionary() ? clamped(m_user->unread().uRdCnt[key]) : 0;
}

void UnreadCounts::markRead(const std::string& key) {
    const std::uint64_t n = of(key);
    if (!m_user->unread().uRdCnt.isDictionary()) m_user->unread().uRdCnt = Value(foundation::Dictionary{});
    m_user->unread().uRdCnt.set(key, Value("0"));
    m_user->unread().unreadCount = m_user->unread().unreadCount > n ? m_user->unread().unreadCount - n : 0;
    changed(true);
}

void UnreadCounts::add(const std::string& key) {
    if (!m_user->unread().uRdCnt.isDictionary()) m_user->unread().uRdCnt = Value(foundation::Dictionary{});
    m_user->unread().uRdCnt.set(key, Value(static_cast<std::int64_t>(of(key) + 1)));
    m_user->unread().unreadCount = sum(m_user->unread().uRdCnt);
    changed(false);
}

void UnreadCounts::recount() {
    m_user->unread().unreadCount = sum(m_user->unread().uRdCnt);
    changed(false);
}

core::Status UnreadCounts::write(const Value& counts) const {
    if (!counts.isDictionary()) return {};
    MessageStore store(m_user->db);
    for (const auto& [key, count] : counts.dict()) {
        if (auto s = store.writeUnread(Value(foundation::integerValueOfText(key)),
                                       Value(static_cast<std::int64_t>(clamped(count))));
            !s)
            return s;
    }
    return {};
}

void UnreadCounts::load() {
    if (!m_user->db) return;
    for (const Value& row : MessageStore(m_user->db).unreadRows())
        m_user->unread().uRdCnt.set(Value(numberWithString(row["uid"])).describe(),
                                    numberWithString(row["account"]));
    // The sum wraps around as a 32-bit one does, in unsigned arithmetic: large or damaged
    // counts must not overflow a signed int.
    std::uint32_t total = 0;
    if (!m_user->unread().uRdCnt.isDictionary()) return;
    for (const auto& [key, value] : m_user->unread().uRdCnt.dict()) {
        total += static_cast<std::uint32_t>(value.intValue());
        m_user->unread().unreadCount =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(total)));
    }
}

void UnreadCounts::changed(bool save) {
    if (save && m_user->db && m_user->db->isOpen()) core::Log::failed(write(m_user->unread().uRdCnt));
    foundation::NotificationCenter::defaultCenter().post(Notifications::kUnreadCountsChanged);
}

} // namespace school
