#include "home/SendTimeParser.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace home_test {
namespace {

using school::SendTimeParser;

// The default zone of the process, put back whatever the test left.
class ZoneGuard {
public:
    ZoneGuard() : m_zone(foundation::defaultTimeZone()) {}
    ~ZoneGuard() { foundation::setDefaultTimeZone(m_zone); }

private:
    std::string m_zone;
};

// Every text the parser reads, read as the general formatter reads it: the same date, or
// the same refusal. One parser for the whole table, so that the hour it remembers from one
// case meets the next (also across a change of zone).
TEST(SendTimeParserTest, ReadsAsTheGeneralFormatterInEveryZone) {
    const ZoneGuard guard;
    const std::vector<std::string> zones = {"Asia/Shanghai", "America/New_York", "Australia/Lord_Howe",
                                            "Asia/Kathmandu", "UTC"};
    const std::vector<std::string> texts = {
        "2016-05-01 10:07:03", "2016-05-01 10:59:59", "2016-05-01 10:00:00", "2016-05-01 23:59:59",
        "2016-12-31 23:59:59", "2017-01-01 00:00:00", "2016-02-29 12:00:00", "1970-01-01 00:00:00",
        "1900-06-01 08:30:15", "1582-10-10 12:00:00", "9999-12-31 23:59:59",
        // Daylight-saving switches: a skipped hour, a repeated one, a half-hour switch.
        "2016-03-13 02:30:00", "2016-03-13 01:59:59", "2016-03-13 03:00:00", "2016-11-06 01:30:00",
        "2016-11-06 01:00:00", "2016-04-03 01:45:00", "2016-10-02 02:15:00",
        // Refused, or read leniently, as the formatter decides.
        "2015-02-29 12:00:00", "2016-02-30 10:00:00", "2016-13-01 00:00:00", "2016-00-10 00:00:00",
        "2016-05-00 00:00:00", "2016-05-01 24:00:00", "2016-05-01 10:60:00", "2016-05-01 10:00:60",
        "0000-01-01 00:00:00", "2016-5-1 1:2:3", "2016-05-01T10:00:00", " 2016-05-01 10:00:00",
        "2016-05-01 10:00:00 ", "2016-05-01 10:00", "2016-05-01", "", "abcd-ef-gh ij:kl:mn",
        "２０１６-05-01 10:00:00", "2016-05-01 10:00:00.123", "-016-05-01 10:00:00"};
    SendTimeParser parser;
    const foundation::DateFormatter general("yyyy-MM-dd HH:mm:ss");
    for (const auto& zone : zones) {
        ASSERT_TRUE(foundation::setDefaultTimeZone(zone));
        // Twice: the second pass meets hours remembered by the first.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& text : texts)
                EXPECT_EQ(parser.parse(text), general.parse(text)) << zone << " \"" << text << "\"";
    }
}

// Every minute of the hours around a switch, in order as a pull meets them.
TEST(SendTimeParserTest, FollowsTheFormatterMinuteByMinuteAcrossASwitch) {
    const ZoneGuard guard;
    ASSERT_TRUE(foundation::setDefaultTimeZone("America/New_York"));
    SendTimeParser parser;
    const foundation::DateFormatter general("yyyy-MM-dd HH:mm:ss");
    for (const char* day : {"2016-03-13", "2016-11-06"})
        for (int hour = 0; hour < 4; ++hour)
            for (int minute = 0; minute < 60; ++minute) {
                char text[32];
                std::snprintf(text, sizeof text, "%s %02d:%02d:%02d", day, hour, minute, minute % 7 * 8);
                EXPECT_EQ(parser.parse(text), general.parse(text)) << text;
            }
}

} // namespace
} // namespace home_test
