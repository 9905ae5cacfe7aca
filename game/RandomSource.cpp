/*
 * Seeds a Mersenne Twister from the clock's ticks and draws uniform integers from it; below(6)
 * gives 0 to 5.
 */
#include "game/RandomSource.h"

#include <chrono>

namespace quorvex {

void ClockSeededRandom::reseed()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    engine_.seed(static_cast<std::uint64_t>(ticks));
}

int ClockSeededRandom::below(int bound)
{
    std::uniform_int_distribution<int> pick(0, bound - 1);
    return pick(engine_);
}

}  // namespace quorvex
