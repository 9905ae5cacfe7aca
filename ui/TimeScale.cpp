/*
 * Keeps one shared divisor, never below 1, that `scaled()` divides by.
 */
#include "ui/TimeScale.h"

namespace quorvex::timing {

namespace {
int g_speedUp = 1;
}

void setSpeedUp(int factor)
{
    g_speedUp = std::max(1, factor);
}

int speedUp()
{
    return g_speedUp;
}

}  // namespace quorvex::timing
