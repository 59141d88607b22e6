#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace quillmarsh::testing
{
// Seeded, repeatable mutations of valid state texts (XML bytes), for fuzzing the
// code that reads saved states: bit flips, inserted and deleted bytes, XML markup
// fragments ("<?", "<!", "]]>", entities, a DTD), broken UTF-8, truncation, deep
// nesting and non-finite numbers in "value" attributes.
class StateMutator
{
public:
    explicit StateMutator (std::uint32_t seed);

    // The text with one to four mutations applied.
    std::string mutate (const std::string& text);

private:
    void mutateOnce (std::string& text);
    size_t position (const std::string& text);      // 0 .. size
    size_t below (size_t limit);                     // 0 .. limit - 1

    std::mt19937 random;
};

// The bytes as printable text (\xNN for the rest), cut to maxLength, for messages.
std::string printableBytes (const std::string& bytes, size_t maxLength = 4000);
} // namespace quillmarsh::testing
