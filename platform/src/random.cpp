#include "platform/random.hpp"

#include <algorithm>
#include <chrono>
#include <random>

namespace platform {
namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}
}  // namespace

void randomize() {
    generator().seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     std::random_device{}());
}

void random_seed(std::uint64_t seed) { generator().seed(seed); }

int irandom_range(int low, int high) {
    if (low > high) std::swap(low, high);
    return std::uniform_int_distribution<int>(low, high)(generator());
}

void shuffle(std::vector<double>& list) { std::shuffle(list.begin(), list.end(), generator()); }
void shuffle(std::vector<int>& list) { std::shuffle(list.begin(), list.end(), generator()); }

}  // namespace platform
