/*
 * Checks the digit shape by hand, caches the start of each hour per hour text and default zone,
 * and adds the minutes and seconds to it; every other case falls back to the formatter.
 */
#include "home/SendTimeParser.h"

#include <chrono>

namespace school {

namespace {

// "yyyy-MM-dd HH:mm:ss" with ASCII digits: the only shape read without the formatter.
bool hasSendTimeShape(std::string_view text) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A 'd' slot takes only '0' to '9'; every other slot must equal the shape's own character.
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
    }
    return true;
}

int twoDigitsAt(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

std::optional<foundation::Date> SendTimeParser::parse(std::string_view text) {
    if (!hasSendTimeShape(text)) return m_formatter.parse(text);
    const int minute = twoDigitsAt(text, 14);
    const int second = twoDigitsAt(text, 17);
    // Out of range: the formatter says how it refuses them.
    if (minute > 59 || second > 59) return m_formatter.parse(text);

    const std::string_view hour = text.substr(0, 13);
    std::string zone = foundation::defaultTimeZone();
    if (hour != m_hour || zone != m_zone) {
        m_hour.assign(hour);
        m_zone = std::move(zone);
        m_hourStart = m_formatter.parse(m_hour + ":00:00");
        const auto hourEnd = m_formatter.parse(m_hour + ":59:59");
        // Twenty-three characters are only reached after the shape check, so an even hour spans
        // exactly 3599 s from :00:00 to :59:59; a daylight-saving shift inside it changes that gap
        // and sends the whole hour to the formatter.
        m_hourIsEven = m_hourStart && hourEnd && *hourEnd - *m_hourStart == std::chrono::seconds(3599);
    }
    if (!m_hourIsEven) return m_formatter.parse(text);
    // For example, minute 05 and second 07 add 307 s to the start of the hour.
    return *m_hourStart + std::chrono::seconds(minute * 60 + second);
}

} // namespace school
