/*
 * Checks the relative-time label that timeAgoText builds from a date and a "now". The cases sit on
 * each unit boundary: under 60 s and future times share one label, then come minutes, hours, a
 * one-day label up to two days, days up to 29, 30-day months, and 365-day years.
 */
#include "platform/ui/TimeAgo.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(TimeAgo, CountsWholeUnitsBack) {
    const foundation::Date now = foundation::Date{} + 1000 * 24h;
    const struct {
        std::chrono::seconds ago;
        const char* text;
    } cases[] = {
        {-3600s, "刚刚"}, // a time still to come
        {0s, "刚刚"},
        {59s, "刚刚"},
        {60s, "1分钟前"},
        {3599s, "59分钟前"},
        {3600s, "1小时前"},
        {86399s, "23小时前"},
        {86400s, "昨天"},
        {2 * 86400s - 1s, "昨天"},
        {2 * 86400s, "2天前"},
        {29 * 86400s, "29天前"},
        {30 * 86400s, "1个月前"},
        {364 * 86400s, "12个月前"},
        {365 * 86400s, "1年前"},
        {800 * 86400s, "2年前"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::timeAgoText(now - c.ago, now), c.text) << c.ago.count();
}

} // namespace
