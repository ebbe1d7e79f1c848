// The wall clock. Dates are turned into days and back by the civil-calendar arithmetic below rather than
// by the C library, which knows only the system's own zone; the C library is asked only for offsets.
#include "platform/clock.hpp"

#include "platform/runtime.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace platform {
namespace {

// The defaults are the epoch, and a parser that meets no seconds or milliseconds leaves them at
// zero.
struct civil {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // The year is counted from March, so that the leap day falls at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted to round down: -1 gives era
    // -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 31 for
    // April, 61 for May.
    const unsigned doy =
        (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and doe is 135080, which
    // add up to 719468, so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

civil civil_from_ms(std::int64_t ms) {
    std::int64_t days = ms / 86400000, rest = ms % 86400000;
    // Moments before 1970 leave a negative remainder, which is borrowed from the day: -1 ms
    // becomes day -1 with 86399999 ms, the last millisecond of 1969-12-31.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing by 365. Day 1460 is the leap day that ends year
    // 3: 1459 / 365 gives 3, where 1460 / 365 would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula of days_from_civil: day 306 gives month 10 counted from March,
    // which is January, and day 1.
    const unsigned mp = (5 * doy + 2) / 153;
    civil c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (c.month <= 2));
    c.hour = static_cast<int>(rest / 3600000);
    c.minute = static_cast<int>(rest / 60000 % 60);
    c.second = static_cast<int>(rest / 1000 % 60);
    c.ms = static_cast<int>(rest % 1000);
    return c;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Reads exactly n digits at text[at], moving at past them.
bool digits(std::string_view text, std::size_t& at, int n, int& out) {
    // On failure at may have moved and out may hold a partial number, so callers must give up at
    // once, as they do here.
    if (at + static_cast<std::size_t>(n) > text.size()) return false;
    out = 0;
    for (int i = 0; i < n; ++i) {
        const char c = text[at++];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

bool expect(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// "YYYY-MM-DDTHH:MM[:SS]" into c, leaving at after it; the fields checked against the calendar.
bool read_date_time(std::string_view text, std::size_t& at, civil& c, bool& had_seconds) {
    if (!digits(text, at, 4, c.year) || !expect(text, at, '-') || !digits(text, at, 2, c.month) ||
        !expect(text, at, '-') || !digits(text, at, 2, c.day) || !expect(text, at, 'T') ||
        !digits(text, at, 2, c.hour) || !expect(text, at, ':') || !digits(text, at, 2, c.minute))
        return false;
    had_seconds = at < text.size() && text[at] == ':';
    if (had_seconds && (!expect(text, at, ':') || !digits(text, at, 2, c.second))) return false;
    // The month is tested before the day because days_in_month indexes its table with it.
    return c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= days_in_month(c.year, c.month) &&
           c.hour <= 23 && c.minute <= 59 && c.second <= 59;
}

std::int64_t ms_of(const civil& c) {
    return ((days_from_civil(c.year, c.month, c.day) * 24 + c.hour) * 60 + c.minute) * 60000 +
           static_cast<std::int64_t>(c.second) * 1000 + c.ms;
}

// A setting that is set but has no start is one that could not be read; check_clock_setting
// reports it.
struct clock_setting {
    bool set = false;
    std::string text;
    std::optional<wall_time> start;
};

const clock_setting& setting() {
    // The environment is read once, on first use, and later changes to it are not seen. An empty
    // value counts as not set.
    static const clock_setting s = [] {
        clock_setting out;
        if (const char* v = std::getenv("TAROT_NOW"); v && *v) {
            out.set = true;
            out.text = v;
            out.start = parse_local_time(out.text);
        }
        return out;
    }();
    return s;
}

}  // namespace

int local_offset_min(std::int64_t utc_ms) {
    std::int64_t secs = utc_ms / 1000;
    // Rounds down before 1970 too: -1500 ms is second -2, not -1.
    if (utc_ms % 1000 < 0) --secs;
    const auto t = static_cast<std::time_t>(secs);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

std::optional<wall_time> parse_local_time(std::string_view text) {
    civil c;
    std::size_t at = 0;
    bool seconds = false;
    if (!read_date_time(text, at, c, seconds) || at != text.size()) return std::nullopt;
    // The offset is the zone's at that local time: a first guess from the time read as UTC, then once more
    // from the moment that guess gives, which settles it on either side of a change of offset.
    const std::int64_t as_utc = ms_of(c);
    // Where the offset goes from -300 to -240 at 07:00 UTC, 03:30 local first finds -300; that
    // leads to 08:30 UTC, where the offset is -240, and the result is 07:30 UTC.
    int offset = local_offset_min(as_utc);
    offset = local_offset_min(as_utc - offset * 60000LL);
    return wall_time{as_utc - offset * 60000LL, offset};
}

std::string iso_local_time(const wall_time& t) {
    // Shifting by the offset first makes the UTC breakdown give the local fields.
    const civil c = civil_from_ms(t.utc_ms + t.offset_min * 60000LL);
    // The sign is written apart, so that -90 comes out as -01:30 without a second minus on the
    // minutes.
    const int off = t.offset_min < 0 ? -t.offset_min : t.offset_min;
    char buf[80];  // room for any int the compiler can see, though a year has four digits
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second, t.offset_min < 0 ? '-' : '+', off / 60, off % 60);
    return buf;
}

std::optional<wall_time> parse_iso_local_time(std::string_view text) {
    civil c;
    std::size_t at = 0;
    bool seconds = false;
    if (!read_date_time(text, at, c, seconds)) return std::nullopt;
    if (seconds && at < text.size() && text[at] == '.') {
        ++at;
        // Each digit weighs a tenth of the one before, and nothing after the third: .5 is 500 ms
        // and .1239 is 123 ms.
        int place = 100;
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            c.ms += (text[at++] - '0') * place;
            place /= 10;
        }
        if (at == first) return std::nullopt;
    }
    int offset = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return std::nullopt;
        // The sign covers the minutes as well: -03:30 is -210.
        const int sign = text[at++] == '-' ? -1 : 1;
        int h = 0, m = 0;
        if (!digits(text, at, 2, h) || !expect(text, at, ':') || !digits(text, at, 2, m) || h > 23 || m > 59)
            return std::nullopt;
        offset = sign * (h * 60 + m);
    }
    if (at != text.size()) return std::nullopt;
    return wall_time{ms_of(c) - offset * 60000LL, offset};
}

// now() quietly uses the system clock when the setting cannot be read, so this has to be called
// for the mistake to be noticed.
void check_clock_setting() {
    const clock_setting& s = setting();
    if (s.set && !s.start)
        throw std::runtime_error(
            "TAROT_NOW must be a local date and time such as 2027-01-05T09:30 or "
            "2027-01-05T09:30:15, not \"" +
            s.text + "\"");
}

wall_time now() {
    const clock_setting& s = setting();
    if (s.start) {
        // A set clock runs on from its start by the backend's time, and stands still while there
        // is no runtime. The offset is looked up afresh, as the run may cross a change of it.
        const double run_ms = has_runtime() ? rt().gfx().now_ms() : 0;
        const std::int64_t utc = s.start->utc_ms + static_cast<std::int64_t>(run_ms);
        return {utc, local_offset_min(utc)};
    }
    const std::int64_t utc =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return {utc, local_offset_min(utc)};
}

}  // namespace platform
