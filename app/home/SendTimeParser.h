#pragma once

#include "platform/foundation/DateFormat.h"

#include <optional>
#include <string>
#include <string_view>

namespace school {

// Reads the service's send times ("yyyy-MM-dd HH:mm:ss", local time) with the same results
// and the same refusals as the general formatter, which is slow enough to be a large part of
// a long unread pull. A text of exactly that form is the start of its hour plus its minutes
// and seconds; the start of the hour comes from the formatter, once per hour of text and
// zone, so calendars and time zones stay the formatter's business. An hour whose offset
// changes inside it (a daylight-saving switch) and every other text go to the formatter.
// One thread at a time.
class SendTimeParser {
public:
    std::optional<foundation::Date> parse(std::string_view text);

private:
    foundation::DateFormatter m_formatter{"yyyy-MM-dd HH:mm:ss"};
    // The last hour asked of the formatter ("yyyy-MM-dd HH"), under which default zone, its
    // start, and whether its minutes all follow the same offset.
    std::string m_hour;
    std::string m_zone;
    std::optional<foundation::Date> m_hourStart;
    bool m_hourIsEven = false;
};

} // namespace school
