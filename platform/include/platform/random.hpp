#pragma once
// Random numbers for the whole program, from one generator.
#include <cstdint>
#include <random>
#include <vector>

namespace platform {

void randomize();                      // reseed from the clock
void random_seed(std::uint64_t seed);  // fixed seed (tests)
// Makes the run repeatable: the generator starts from seed and the n-th later randomize() reseeds from
// seed + n instead of the clock. TAROT_RANDOM_SEED=N in the environment does the same from start-up, so a
// replayed script or a real window deals the same decks as the run it is compared with.
void random_fix(std::uint64_t seed);
// Whether the run is made repeatable so (random_fix or TAROT_RANDOM_SEED).
bool random_is_fixed();
int irandom_range(int low, int high);  // whole number in [low, high]; the bounds may come in either order
void shuffle(std::vector<double>& list);
void shuffle(std::vector<int>& list);

// A generator apart from the one above, for draws that must never change what the shuffles deal.
// Seeded from the system's entropy, or, in a run made repeatable (TAROT_RANDOM_SEED, random_fix), from the
// fixed seed and `salt`, so that such a run repeats these draws too.
class own_generator {
public:
    explicit own_generator(std::uint64_t salt);
    int range(int low, int high);  // whole number in [low, high], as irandom_range

private:
    std::mt19937_64 gen_;
};

}  // namespace platform
