#pragma once
// The app's wall clock, for dating what it keeps: UTC with the local offset of the moment, which comes
// from the system's time zone (TZ honoured).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct wall_time {
    std::int64_t utc_ms = 0;  // milliseconds since 1970-01-01T00:00Z
    int offset_min = 0;       // local time minus UTC at that moment, in minutes (Moscow: 180)
};

// Now. The system's time, unless TAROT_NOW names a local date and time ("2027-01-05T09:30", seconds
// optional): then the clock starts there and runs with the backend's clock, which headless counts 60
// frames a second, so that scripted runs date their readings the same every time.
wall_time now();
// Throws std::runtime_error naming TAROT_NOW when it is set but not a date and time as above: start-up
// calls it, so that a mistyped value stops the run instead of dating readings by the system clock.
void check_clock_setting();

// A local date and time, "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS", in the system's time zone;
// nothing for any other text or for a day the calendar has not (2027-02-30).
std::optional<wall_time> parse_local_time(std::string_view text);

// ISO 8601 local date and time with its offset, to the second: "2027-01-05T10:00:00+03:00".
std::string iso_local_time(const wall_time& t);
// The same back, with "Z" read as +00:00 and a fraction of a second allowed; nothing for any other text.
std::optional<wall_time> parse_iso_local_time(std::string_view text);

// The local offset of the system's time zone at that moment, in minutes.
int local_offset_min(std::int64_t utc_ms);

}  // namespace platform
