#pragma once
// Random numbers for the whole program, from one generator.
#include <cstdint>
#include <vector>

namespace platform {

void randomize();                       // reseed from the clock
void random_seed(std::uint64_t seed);   // fixed seed (tests)
int irandom_range(int low, int high);   // whole number in [low, high]; the bounds may come in either order
void shuffle(std::vector<double>& list);
void shuffle(std::vector<int>& list);

}  // namespace platform
