#pragma once

#include <algorithm>

// How fast the animations and the waits of the windows run. The program always runs them at
// their own speed; widget tests that do not look at timing may run them faster.
namespace quorvex::timing {

// Every interval, pause and wait becomes `factor` times shorter (at least 1 ms); 1 is real
// speed. For tests only.
void setSpeedUp(int factor);
int speedUp();

// `ms` at the current speed.
inline int scaled(int ms)
{
    const int f = speedUp();
    return f <= 1 || ms <= 0 ? ms : std::max(1, ms / f);
}

}  // namespace quorvex::timing
