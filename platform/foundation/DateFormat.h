#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

using Date = std::chrono::system_clock::time_point;

// The wall clock. Tests fix it so that time stamps and "n minutes ago" texts are exact;
// nullopt lets it follow the system clock again.
Date currentDate();
void setCurrentDateForTesting(std::optional<Date> date);

// The time zone that "local time" means for every formatter without its own. Empty (the
// start) is the machine's zone; tests set a fixed one such as "Asia/Shanghai". An unknown
// zone id is refused and changes nothing.
bool setDefaultTimeZone(const std::string& zoneId);
std::string defaultTimeZone();

// Formats and parses dates with the platform's pattern letters ("yyyy-MM-dd HH:mm:ss",
// "yyyymmddHHmmssSSS" where mm is minutes, "YYYY" the week-based year), in local time.
// The locale is fixed to en_US_POSIX so that the texts do not depend on the machine.
// Dates carry milliseconds; finer fractions are dropped.
class DateFormatter {
public:
    // An empty zone id follows the default time zone at each use; an unknown one is
    // ignored the same way.
    explicit DateFormatter(std::string pattern, std::string zoneId = {});
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    const std::string& pattern() const;
    void setPattern(std::string pattern);
    const std::string& timeZone() const;
    // False (and no change) for an unknown zone id; empty follows the default again.
    bool setTimeZone(const std::string& zoneId);

    // "" when the pattern cannot be used.
    std::string format(Date date) const;
    // The whole text must match the pattern; nothing otherwise.
    std::optional<Date> parse(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// One-off forms of the above, in the default time zone.
std::string formatDate(Date date, std::string pattern);
// The current date in PATTERN.
std::string formatCurrentDate(std::string pattern);
std::optional<Date> parseDate(std::string_view text, std::string pattern);

} // namespace foundation
