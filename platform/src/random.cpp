#include "platform/random.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace platform {
namespace {
// Set by random_fix or TAROT_RANDOM_SEED: reseeds then follow it instead of the clock.
struct fixed_seeds {
    std::optional<std::uint64_t> base;
    std::uint64_t reseeds = 0;
};

fixed_seeds& fixed() {
    static fixed_seeds f = [] {
        fixed_seeds s;
        if (const char* env = std::getenv("TAROT_RANDOM_SEED"); env && *env) {
            char* end = nullptr;
            const unsigned long long v = std::strtoull(env, &end, 10);
            if (end && *end == '\0') s.base = v;
        }
        return s;
    }();
    return f;
}

std::mt19937_64& generator() {
    static std::mt19937_64 gen{fixed().base ? *fixed().base : std::random_device{}()};
    return gen;
}
}  // namespace

void randomize() {
    if (fixed_seeds& f = fixed(); f.base) {
        generator().seed(*f.base + ++f.reseeds);
        return;
    }
    generator().seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     std::random_device{}());
}

void random_seed(std::uint64_t seed) { generator().seed(seed); }

bool random_is_fixed() { return fixed().base.has_value(); }

void random_fix(std::uint64_t seed) {
    fixed() = {seed, 0};
    generator().seed(seed);
}

namespace {
// A whole number from 0 to n - 1 (n > 0), with every value as likely. Ours rather than the standard
// library's distributions and std::shuffle, whose results are each library's own: the native build
// and the browser's (libc++) then deal the same decks from the same seed.
std::uint64_t below(std::mt19937_64& gen, std::uint64_t n) {
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t limit = top - (top % n + 1) % n;  // the draws above it would favour small values
    std::uint64_t v = 0;
    do {
        v = gen();
    } while (v > limit);
    return v % n;
}
std::uint64_t below(std::uint64_t n) { return below(generator(), n); }

int in_range(std::mt19937_64& gen, int low, int high) {
    if (low > high) std::swap(low, high);
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<std::int64_t>(below(gen, span)));
}

template <class T>
void fisher_yates(std::vector<T>& list) {
    for (std::size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[below(i)]);
}
}  // namespace

int irandom_range(int low, int high) { return in_range(generator(), low, high); }

own_generator::own_generator(std::uint64_t salt)
    : gen_(fixed().base ? *fixed().base ^ (salt * 0x9E3779B97F4A7C15ULL) : std::random_device{}()) {}

int own_generator::range(int low, int high) { return in_range(gen_, low, high); }

void shuffle(std::vector<double>& list) { fisher_yates(list); }
void shuffle(std::vector<int>& list) { fisher_yates(list); }

}  // namespace platform
