#pragma once

#include <chrono>
#include <functional>

namespace quillmarsh::testing
{
// Runs the message loop (call on the message thread) until the condition holds
// or the time is up; says whether it held.
bool runMessageLoopUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Runs the message loop for a while, so timers fire and windows paint.
void runMessageLoopFor (std::chrono::milliseconds duration);
} // namespace quillmarsh::testing
