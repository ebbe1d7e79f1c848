// The wall clock's dates: local times read in the system's zone, ISO 8601 with offsets both ways.
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Sets TZ for one test and puts back what was there.
struct zone {
    std::string old;
    bool had;
    explicit zone(const char* tz) : had(std::getenv("TZ") != nullptr) {
        if (had) old = std::getenv("TZ");
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~zone() {
        if (had)
            ::setenv("TZ", old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
};

constexpr std::int64_t jan5_0630z = 1799130600000LL;  // 2027-01-05T06:30:00Z

TEST(clock_test, local_times_are_read_in_the_systems_zone) {
    const struct {
        const char* tz;
        const char* text;
        std::optional<platform::wall_time> expected;
    } cases[] = {
        {"Europe/Moscow", "2027-01-05T09:30", platform::wall_time{jan5_0630z, 180}},
        {"Europe/Moscow", "2027-01-05T09:30:15", platform::wall_time{jan5_0630z + 15000, 180}},
        {"UTC", "2027-01-05T06:30", platform::wall_time{jan5_0630z, 0}},
        {"America/New_York", "2027-01-05T01:30", platform::wall_time{jan5_0630z, -300}},
        // Summer time: the offset of that day, not of today.
        {"Europe/Berlin", "2027-07-01T12:00", platform::wall_time{1814436000000LL, 120}},
        {"Europe/Berlin", "2027-01-05T07:30", platform::wall_time{jan5_0630z, 60}},
        {"UTC", "2028-02-29T00:00", platform::wall_time{1835395200000LL, 0}},
        {"UTC", "2027-02-29T00:00", std::nullopt},
        {"UTC", "2027-13-01T00:00", std::nullopt},
        {"UTC", "2027-01-05T24:00", std::nullopt},
        {"UTC", "2027-01-05 09:30", std::nullopt},
        {"UTC", "2027-01-05T09:30+03:00", std::nullopt},
        {"UTC", "2027-01-05T9:30", std::nullopt},
        {"UTC", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + c.text);
        const zone z(c.tz);
        const auto got = platform::parse_local_time(c.text);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->utc_ms, c.expected->utc_ms);
            EXPECT_EQ(got->offset_min, c.expected->offset_min);
            EXPECT_EQ(platform::local_offset_min(got->utc_ms), got->offset_min);
        }
    }
}

TEST(clock_test, iso_dates_carry_their_offset_and_read_back) {
    const struct {
        platform::wall_time t;
        const char* iso;
    } cases[] = {
        {{jan5_0630z, 180}, "2027-01-05T09:30:00+03:00"},
        {{jan5_0630z, -300}, "2027-01-05T01:30:00-05:00"},
        {{jan5_0630z, 330}, "2027-01-05T12:00:00+05:30"},
        {{jan5_0630z, 0}, "2027-01-05T06:30:00+00:00"},
        {{0, 0}, "1970-01-01T00:00:00+00:00"},
        {{-1000, 60}, "1970-01-01T00:59:59+01:00"},
        {{1835395200000LL, 0}, "2028-02-29T00:00:00+00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(platform::iso_local_time(c.t), c.iso);
        const auto back = platform::parse_iso_local_time(c.iso);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->utc_ms, c.t.utc_ms);
        EXPECT_EQ(back->offset_min, c.t.offset_min);
    }
    EXPECT_EQ(platform::parse_iso_local_time("2027-01-05T06:30:00Z")->utc_ms, jan5_0630z);
    EXPECT_EQ(platform::parse_iso_local_time("2027-01-05T09:30:00.250+03:00")->utc_ms, jan5_0630z + 250);
    for (const char* bad : {"2027-01-05T09:30:00", "2027-01-05T09:30:00+3:00", "2027-01-05T09:30:00+03:00 ",
                            "2027-01-05T09:30:00.+03:00", "2027-02-30T00:00:00Z", "2027-01-05T09:30:00+24:00"})
        EXPECT_FALSE(platform::parse_iso_local_time(bad)) << bad;
}

}  // namespace
