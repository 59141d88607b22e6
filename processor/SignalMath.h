#pragma once

#include <algorithm>

// Clamp as the signal path uses it everywhere: the lower bound when the value
// is below it, else the smaller of the value and the upper bound.
inline float clampTo (float value, float lower, float upper) noexcept
{
    return value < lower ? lower : std::min (value, upper);
}

// "At least": the value when it is greater than the floor, else the floor.
inline float atLeast (float value, float floor) noexcept
{
    return value > floor ? value : floor;
}
