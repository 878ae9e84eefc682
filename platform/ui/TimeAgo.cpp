/*
 * Picks a phrase by comparing the whole seconds from date to now with minute, hour, day, 30-day
 * and 365-day thresholds; the one-argument form reads the current clock.
 */
#include "platform/ui/TimeAgo.h"

#include <chrono>

namespace ui {

std::string timeAgoText(foundation::Date date, foundation::Date now) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - date).count();
    constexpr long long kMinute = 60, kHour = 60 * kMinute, kDay = 24 * kHour;
    // A date after now gives negative seconds, which also land here.
    if (seconds < kMinute) return "刚刚";
    if (seconds < kHour) return std::to_string(seconds / kMinute) + "分钟前";
    if (seconds < kDay) return std::to_string(seconds / kHour) + "小时前";
    if (seconds < 2 * kDay) return "昨天";
    if (seconds < 30 * kDay) return std::to_string(seconds / kDay) + "天前";
    // 45 days is past the 30-day cut, so 45 / 30 rounds down to 1 month.
    if (seconds < 365 * kDay) return std::to_string(seconds / (30 * kDay)) + "个月前";
    return std::to_string(seconds / (365 * kDay)) + "年前";
}

std::string timeAgoText(foundation::Date date) {
    return timeAgoText(date, foundation::currentDate());
}

} // namespace ui
