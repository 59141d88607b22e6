#pragma once

#include <juce_core/juce_core.h>

#include <iostream>

namespace quillmarsh::testing
{
// The smoke test's record of its checks: each one printed as it is made, "ok" or
// "FAIL", and counted.
class Checks
{
public:
    void expect (bool condition, const juce::String& what)
    {
        std::cout << (condition ? "  ok    " : "  FAIL  ") << what << '\n';
        ++(condition ? passed : failed);
    }

    void expectEqual (const juce::String& actual, const juce::String& expected, const juce::String& what)
    {
        expect (actual == expected, what + ": \"" + actual + "\"" + (actual == expected ? "" : ", expected \"" + expected + "\""));
    }

    int passedCount() const { return passed; }
    int failedCount() const { return failed; }

private:
    int passed = 0;
    int failed = 0;
};
} // namespace quillmarsh::testing
