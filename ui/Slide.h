#pragma once

#include <cmath>

namespace quorvex::slide {

// The step of a peg slide along one axis: a seventh of the distance, at least one pixel
// for a moving axis, 0 for an axis that does not move.
inline float stepFor(int distance)
{
    float s = float(distance) / 7.0f;
    if (s > -1.0f && s < 0.0f)
        s = -1.0f;
    else if (s > 0.0f && s < 1.0f)
        s = 1.0f;
    return s;
}

// One step from `at` toward `target`: the coordinate moves by `step`, rounded to the
// nearest pixel, and never past the target.
inline int next(int at, int target, float step)
{
    if (at == target)
        return at;
    int n = static_cast<int>(std::lround(double(at) + double(step)));
    if ((n < target && step < 0) || (n > target && step > 0))
        n = target;
    return n;
}

}  // namespace quorvex::slide
