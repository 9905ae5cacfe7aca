#pragma once

#include <functional>

// Waits that keep the program responsive: pending events are processed, and between them
// the thread sleeps instead of spinning.
namespace quorvex::wait {

// Processes pending events while `condition` holds. Returns early when the program quits.
void whileTrue(const std::function<bool()>& condition);

// Processes pending events at least once, then until `ms` milliseconds have passed.
void forMs(int ms);

// Processes what is pending now, once.
void processPending();

// True once the program has begun to quit; waits then return at once.
bool quitting();
void setQuitting(bool on = true);

}  // namespace quorvex::wait
