#include "platform/foundation/DateFormat.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unordered_map>

namespace foundation {

namespace {

struct Clock {
    std::mutex mutex;
    std::optional<Date> fixed;
    std::string defaultZone;
};

Clock& clockState() {
    static Clock c;
    return c;
}

icu::UnicodeString unicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Empty means the machine's zone; null for an id ICU does not know.
std::unique_ptr<icu::TimeZone> makeZone(const std::string& id) {
    if (id.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(id)));
    if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
    return zone;
}

UDate toUDate(Date date) {
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch());
    return static_cast<UDate>(ms.count());
}

// Date counts nanoseconds, so it spans only about 1678 to 2261; a time the
// formatter reads outside that span is no Date at all, not a wrapped one.
std::optional<Date> fromUDate(UDate d) {
    using std::chrono::milliseconds;
    constexpr auto lowest = std::chrono::duration_cast<milliseconds>(Date::duration::min()).count();
    constexpr auto highest = std::chrono::duration_cast<milliseconds>(Date::duration::max()).count();
    if (!std::isfinite(d)) return std::nullopt;
    const double whole = std::floor(d);
    if (whole < static_cast<double>(lowest) || whole > static_cast<double>(highest)) return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(milliseconds(static_cast<std::int64_t>(whole))));
}

} // namespace

Date currentDate() {
    auto& c = clockState();
    {
        std::lock_guard lock(c.mutex);
        if (c.fixed) return *c.fixed;
    }
    return std::chrono::system_clock::now();
}

void setCurrentDateForTesting(std::optional<Date> date) {
    auto& c = clockState();
    std::lock_guard lock(c.mutex);
    c.fixed = date;
}

bool setDefaultTimeZone(const std::string& zoneId) {
    if (!zoneId.empty() && !makeZone(zoneId)) return false;
    auto& c = clockState();
    std::lock_guard lock(c.mutex);
    c.defaultZone = zoneId;
    return true;
}

std::string defaultTimeZone() {
    auto& c = clockState();
    std::lock_guard lock(c.mutex);
    return c.defaultZone;
}

// ICU formatters keep a calendar they change while working, so one formatter is used by
// one thread at a time; log lines may be written from worker threads.
struct DateFormatter::Impl {
    std::string pattern;
    std::string zoneId;
    std::mutex mutex;
    std::unique_ptr<icu::SimpleDateFormat> formatter; // made on first use
    std::optional<std::string> appliedZone;           // the zone the formatter has
    bool unusable = false;

    // The formatter, set to the zone in force now; null when the pattern is unusable.
    icu::SimpleDateFormat* ready() {
        if (unusable) return nullptr;
        if (!formatter) {
            UErrorCode status = U_ZERO_ERROR;
            formatter =
                std::make_unique<icu::SimpleDateFormat>(unicode(pattern), icu::Locale("en_US_POSIX"), status);
            if (U_FAILURE(status)) {
                formatter.reset();
                unusable = true;
                return nullptr;
            }
            formatter->setLenient(false);
            appliedZone.reset();
        }
        const std::string zone = zoneId.empty() ? defaultTimeZone() : zoneId;
        if (zone != appliedZone) {
            auto tz = makeZone(zone);
            if (!tz) tz = makeZone({}); // the default was checked when set; stay usable regardless
            formatter->adoptTimeZone(tz.release());
            appliedZone = zone;
        }
        return formatter.get();
    }
};

DateFormatter::DateFormatter(std::string pattern, std::string zoneId) : m_impl(std::make_unique<Impl>()) {
    m_impl->pattern = std::move(pattern);
    if (!zoneId.empty() && makeZone(zoneId)) m_impl->zoneId = std::move(zoneId);
}

DateFormatter::DateFormatter(const DateFormatter& other)
    : DateFormatter(other.m_impl->pattern, other.m_impl->zoneId) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    if (this != &other) *this = DateFormatter(other);
    return *this;
}

DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

const std::string& DateFormatter::pattern() const {
    return m_impl->pattern;
}

void DateFormatter::setPattern(std::string pattern) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->pattern = std::move(pattern);
    m_impl->formatter.reset();
    m_impl->unusable = false;
}

const std::string& DateFormatter::timeZone() const {
    return m_impl->zoneId;
}

bool DateFormatter::setTimeZone(const std::string& zoneId) {
    if (!zoneId.empty() && !makeZone(zoneId)) return false;
    std::lock_guard lock(m_impl->mutex);
    m_impl->zoneId = zoneId;
    return true;
}

std::string DateFormatter::format(Date date) const {
    std::lock_guard lock(m_impl->mutex);
    icu::SimpleDateFormat* f = m_impl->ready();
    if (!f) return {};
    icu::UnicodeString out;
    icu::FieldPosition pos;
    UErrorCode status = U_ZERO_ERROR;
    f->format(toUDate(date), out, pos, status);
    if (U_FAILURE(status)) return {};
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<Date> DateFormatter::parse(std::string_view text) const {
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    std::lock_guard lock(m_impl->mutex);
    icu::SimpleDateFormat* f = m_impl->ready();
    if (!f) return std::nullopt;
    const icu::UnicodeString input = unicode(text);
    icu::ParsePosition pos(0);
    const UDate d = f->parse(input, pos);
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
    return fromUDate(d);
}

namespace {

// Making an ICU formatter costs far more than using one (a list of notices read each one's
// time): the free functions keep one per pattern, per thread, since a formatter serves one
// thread at a time. The zone in force is applied at each use, as for any formatter.
DateFormatter& keptFormatter(std::string pattern) {
    constexpr std::size_t kMaxPatterns = 16;
    thread_local std::unordered_map<std::string, DateFormatter> kept;
    if (kept.size() >= kMaxPatterns && !kept.contains(pattern)) kept.clear();
    auto it = kept.find(pattern);
    if (it == kept.end()) it = kept.emplace(pattern, DateFormatter(pattern)).first;
    return it->second;
}

} // namespace

std::string formatDate(Date date, std::string pattern) {
    return keptFormatter(std::move(pattern)).format(date);
}

std::string formatCurrentDate(std::string pattern) {
    return formatDate(currentDate(), std::move(pattern));
}

std::optional<Date> parseDate(std::string_view text, std::string pattern) {
    return keptFormatter(std::move(pattern)).parse(text);
}

} // namespace foundation
