#pragma once

#include "platform/foundation/DateFormat.h"

#include <string>

namespace ui {

// The short text a list shows for when something happened, counted back from now: "刚刚"
// within a minute (and for times still to come), then "N分钟前", "N小时前", "昨天", "N天前",
// "N个月前" (30-day months) and "N年前" (365-day years). Whole units, rounded down.
std::string timeAgoText(foundation::Date date, foundation::Date now);
// The same, counted back from the wall clock (foundation::currentDate()).
std::string timeAgoText(foundation::Date date);

} // namespace ui
