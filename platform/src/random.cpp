#include "platform/random.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

void random_fix(std::uint64_t seed) {
    fixed() = {seed, 0};
    generator().seed(seed);
}

int irandom_range(int low, int high) {
    if (low > high) std::swap(low, high);
    return std::uniform_int_distribution<int>(low, high)(generator());
}

void shuffle(std::vector<double>& list) { std::shuffle(list.begin(), list.end(), generator()); }
void shuffle(std::vector<int>& list) { std::shuffle(list.begin(), list.end(), generator()); }

}  // namespace platform
