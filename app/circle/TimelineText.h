#pragma once

#include "platform/foundation/DateFormat.h"

#include <string>

namespace school {

// The day texts of one person's timeline.
struct TimelineText {
    // "yyyy-MM-dd" of the date in local time.
    static std::string stringOfDay(foundation::Date date);

    // The badge of a post time "yyyy-MM-dd HH:mm:ss" on the day `now`: "今天" or "昨天" with no
    // month, else the day of the month ("05") and the month in Chinese numerals ("三月"). Whole
    // dates are compared, so the same day of an earlier year is not today. No texts for an
    // empty or unreadable time.
    struct Badge {
        std::string day;
        std::string month;
        bool operator==(const Badge&) const = default;
    };
    static Badge frdlyDay(const std::string& postTime, foundation::Date now);
    // "一" to "十二"; "" for any other number.
    static std::string month(int number);
    // Whether two post times fall on the same date (and both have one).
    static bool sameDay(const std::string& a, const std::string& b);
};

} // namespace school
