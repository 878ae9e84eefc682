/*
 * Turns post times into a timeline's day texts. timelineDateOf takes the "yyyy-MM-dd" prefix, and
 * frdlyDay compares it with today's and yesterday's strings from stringOfDay. sameDay compares two
 * such prefixes. Only the dash positions are checked, not the digits.
 */
#include "circle/TimelineText.h"

#include <array>
#include <chrono>
#include <cstdlib>

namespace school {

namespace {

// "yyyy-MM-dd" of a post time, or "" when it has none.
std::string timelineDateOf(const std::string& postTime) {
    // A time shorter than ten characters, or without dashes at indexes 4 and 7, has no date.
    if (postTime.size() < 10 || postTime[4] != '-' || postTime[7] != '-') return {};
    return postTime.substr(0, 10);
}

} // namespace

std::string TimelineText::stringOfDay(foundation::Date date) {
    return foundation::formatDate(date, "yyyy-MM-dd");
}

std::string TimelineText::month(int number) {
    static const std::array<const char*, 12> names = {"一", "二", "三", "四", "五",   "六",
                                                      "七", "八", "九", "十", "十一", "十二"};
    return number >= 1 && number <= 12 ? names[number - 1] : "";
}

TimelineText::Badge TimelineText::frdlyDay(const std::string& postTime, foundation::Date now) {
    const std::string day = timelineDateOf(postTime);
    if (day.empty()) return {};
    if (day == stringOfDay(now)) return {"今天", ""};
    // Yesterday is now minus 86400 seconds, formatted the same way.
    if (day == stringOfDay(now - std::chrono::seconds(86400))) return {"昨天", ""};
    // If the two month characters are not digits, atoi gives 0 and month() returns "", which
    // leaves the month text as just 月.
    const int monthNumber = std::atoi(day.substr(5, 2).c_str());
    return {day.substr(8, 2), month(monthNumber) + "月"};
}

bool TimelineText::sameDay(const std::string& a, const std::string& b) {
    const std::string dayA = timelineDateOf(a);
    // Two times that both lack a date are not the same day, even though both prefixes are empty.
    return !dayA.empty() && dayA == timelineDateOf(b);
}

} // namespace school
