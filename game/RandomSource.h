#pragma once

#include <cstdint>
#include <random>

namespace quorvex {

// Uniform integers for the code draw.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Called once before every code.
    virtual void reseed() = 0;
    // A uniformly distributed integer in 0..bound-1; bound >= 1.
    virtual int below(int bound) = 0;
};

// The program's generator: reseeded from the high-resolution clock for every code.
class ClockSeededRandom final : public RandomSource {
public:
    void reseed() override;
    int below(int bound) override;

private:
    std::mt19937_64 engine_{0};
};

}  // namespace quorvex
