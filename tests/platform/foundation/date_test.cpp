/*
 * Checks date formatting and parsing with patterns such as "yyyy-MM-dd HH:mm:ss", in a default
 * time zone the fixture sets to Asia/Shanghai before each test. A DateFormatter holds a pattern
 * and may hold a zone of its own; without one it follows the default at each call, so a later
 * change of the default reaches formatters already built. currentDate() can be fixed to a chosen
 * instant and released, and TearDown clears any fixed date after each test.
 */
#include "platform/foundation/DateFormat.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace foundation {
namespace {

using namespace std::chrono;

// A UTC instant, to the millisecond.
Date utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0) {
    // Built from a civil date in UTC, so each instant is stated apart from the zone under test.
    return Date(sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
                milliseconds{ms});
}

class DateTest : public ::testing::Test {
protected:
    // ASSERT stops the test if the zone is unknown, since every expected text assumes UTC+8.
    void SetUp() override { ASSERT_TRUE(setDefaultTimeZone("Asia/Shanghai")); }
    void TearDown() override {
        EXPECT_TRUE(setDefaultTimeZone(""));
        setCurrentDateForTesting(std::nullopt);
    }
};

TEST_F(DateTest, FormatsThePatternsInLocalTime) {
    struct Case {
        const char* pattern;
        Date date;
        const char* expected;
    };
    // 2018-12-31 15:04:05.678 in Shanghai (UTC+8).
    const Date lastDay = utc(2018, 12, 31, 7, 4, 5, 678);
    // Four S give four fraction digits, 678 milliseconds as 6780. The week year counts from
    // Sunday: 1 January 2019 is a Tuesday, so its week starts Sunday 30 December, making the 30th
    // and 31st print 2019 while Saturday the 29th stays 2018; 1 January 2017 is itself a Sunday,
    // so both years agree. The 1969 instant is a negative count since the epoch and must still
    // read .500.
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", lastDay, "2018-12-31 15:04:05"},
        {"MM-dd HH:mm", lastDay, "12-31 15:04"},
        {"HH:mm:ss", lastDay, "15:04:05"},
        {"yyyy-MM-dd_HH_mm_ss", lastDay, "2018-12-31_15_04_05"},
        // Lower-case mm is the minute, also where the month would go.
        {"yyyymmddHHmmssSSS", lastDay, "20180431150405678"},
        // YYYY is the year of the week: the week holding 1 January belongs to the new year.
        {"YYYYMMddHHmmssSSSS", lastDay, "201912311504056780"},
        {"YYYY-MM-dd", utc(2018, 12, 29, 12, 0, 0), "2018-12-29"},
        {"YYYY-MM-dd", utc(2018, 12, 30, 12, 0, 0), "2019-12-30"},
        {"YYYY yyyy", utc(2017, 1, 1, 12, 0, 0), "2017 2017"},
        // Local midnight of New Year is still the old year in UTC.
        {"yyyy-MM-dd HH:mm:ss", utc(2018, 12, 31, 16, 0, 0), "2019-01-01 00:00:00"},
        {"yyyy-MM-dd HH:mm:ss", utc(2018, 12, 31, 15, 59, 59, 999), "2018-12-31 23:59:59"},
        // Fractions are cut, not rounded, also before 1970.
        {"ss.SSS", utc(2020, 1, 1, 0, 0, 1, 999) + microseconds{900}, "01.999"},
        {"yyyy-MM-dd HH:mm:ss.SSS", utc(1969, 12, 31, 15, 59, 59, 500), "1969-12-31 23:59:59.500"},
        {"EEE MMM d", lastDay, "Mon Dec 31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // A fresh formatter per case, so no pattern or zone carries over.
        EXPECT_EQ(DateFormatter(c.pattern).format(c.date), c.expected);
    }
    EXPECT_EQ(formatDate(lastDay, "yyyy-MM-dd HH:mm:ss"), "2018-12-31 15:04:05");
}

TEST_F(DateTest, ParsesWholeTextsOnly) {
    const DateFormatter f("yyyy-MM-dd HH:mm:ss");
    // Parsing reads Shanghai time: 15:04:05 local is 07:04:05 UTC.
    EXPECT_EQ(f.parse("2018-12-31 15:04:05"), utc(2018, 12, 31, 7, 4, 5));
    EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm:ss.SSS").parse("1969-12-31 23:59:59.500"),
              utc(1969, 12, 31, 15, 59, 59, 500));
    EXPECT_EQ(parseDate("20181231150405", "yyyyMMddHHmmss"), utc(2018, 12, 31, 7, 4, 5));
    // Refused: empty text, non-dates, a text cut before the time or with text after it, month 13,
    // 30 February and hour 25.
    for (const char* bad : {"", "garbage", "2018-12-31", "2018-12-31 15:04:05 extra", "2018-13-01 00:00:00",
                            "2018-02-30 00:00:00", "2018-12-31 25:00:00",
                            // Real days, but beyond what a Date can count.
                            "1582-10-15 12:00:00", "9999-12-31 23:59:59"}) {
        EXPECT_FALSE(f.parse(bad).has_value()) << bad;
    }
}

TEST_F(DateTest, ZonePerFormatterOrFollowingTheDefault) {
    const Date d = utc(2018, 12, 31, 7, 4, 0);
    DateFormatter local("HH:mm");
    DateFormatter utcFormatter("HH:mm", "UTC");
    // The formatter without a zone shows 07:04 UTC as 15:04 in Shanghai; the one built with "UTC"
    // keeps it.
    EXPECT_EQ(local.format(d), "15:04");
    EXPECT_EQ(utcFormatter.format(d), "07:04");

    // A formatter without its own zone follows a later change of the default.
    ASSERT_TRUE(setDefaultTimeZone("America/New_York"));
    // In December New York is UTC-5, so 07:04 UTC now shows as 02:04 for the formatter without a
    // zone.
    EXPECT_EQ(local.format(d), "02:04");
    EXPECT_EQ(utcFormatter.format(d), "07:04");
    EXPECT_EQ(local.parse("02:04").has_value(), true);

    // An unknown zone is refused and the previous zone stays, for the default and for a formatter
    // alike.
    EXPECT_FALSE(setDefaultTimeZone("Nowhere/Special"));
    EXPECT_EQ(defaultTimeZone(), "America/New_York");
    EXPECT_FALSE(utcFormatter.setTimeZone("Nowhere/Special"));
    EXPECT_EQ(utcFormatter.timeZone(), "UTC");
    ASSERT_TRUE(utcFormatter.setTimeZone("Asia/Shanghai"));
    EXPECT_EQ(utcFormatter.format(d), "15:04");

    // Copy and assignment take the pattern and the zone; changing other's pattern afterwards
    // leaves copy as it was.
    const DateFormatter copy = utcFormatter;
    EXPECT_EQ(copy.format(d), "15:04");
    DateFormatter other("yyyy");
    other = copy;
    EXPECT_EQ(other.pattern(), "HH:mm");
    other.setPattern("yyyy-MM-dd");
    EXPECT_EQ(other.format(d), "2018-12-31");
    EXPECT_EQ(copy.format(d), "15:04");
}

TEST_F(DateTest, CurrentDateCanBeFixed) {
    const Date fixed = utc(2018, 12, 31, 7, 4, 5, 678);
    setCurrentDateForTesting(fixed);
    // Two reads give the same instant: a fixed date does not advance.
    EXPECT_EQ(currentDate(), fixed);
    EXPECT_EQ(currentDate(), fixed);
    EXPECT_EQ(DateFormatter("YYYYMMddHHmmssSSSS").format(currentDate()), "201912311504056780");
    setCurrentDateForTesting(std::nullopt);
    // Once released, currentDate() follows the running clock again, checked against a past
    // instant.
    EXPECT_GT(currentDate(), utc(2020, 1, 1, 0, 0, 0));
}

} // namespace
} // namespace foundation
