#pragma once

#include <vector>

// The program's sounds, synthesized: mono samples in -1..1 at the rate each one is stored with.
namespace resgen {

struct Sound {
    const char* name;
    int rate;
    int milliseconds;
    std::vector<double> (*make)(int samples, int rate);
};

// beg, tst, stn, blub, no, ende, bells.
const std::vector<Sound>& sounds();

// Samples of `s`: its length in seconds times its rate, rounded.
std::vector<double> render(const Sound& s);

}  // namespace resgen
