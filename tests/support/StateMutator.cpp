/*
 * Applies seeded random byte-level and markup-level edits to a text. Every choice comes from one
 * Mersenne Twister, so the same seed and the same input texts reproduce the same sequence of
 * mutants. mutate picks how many edits to make, mutateOnce picks and applies one, and below and
 * position turn the generator into bounded indices. printableBytes renders arbitrary bytes for
 * failure messages.
 */
#include "StateMutator.h"

#include <array>
#include <cstdio>
#include <vector>

namespace quillmarsh::testing
{
namespace
{
// Markup pieces, either inserted anywhere or appended at the end. The last one holds a single NUL
// byte and is built by count, since a string literal would stop at it.
const std::array<std::string, 40> fragments { {
    "<?", "?>", "<?x?>", "<?x?>text", "<!", "<!--", "-->", "<!-- c -->", "<![CDATA[", "]]>",
    "<!DOCTYPE Parameters [<!ENTITY e \"&e;&e;\">]>", "<!DOCTYPE x SYSTEM \"x.dtd\">",
    "&", "&#", "&#x", "&#x41;", "&#65;", "&amp;", "&e;", "&<a>;", ";", "<", ">", "/>", "</", "</PARAM>",
    "\"", "'", "=", "\r\n", "\xf0", "\xc3", "\x80", "\xef\xbb\xbf", "nan", "inf", "1e39",
    "<PARAM id=\"mix\" value=\"nan\"/>", "<a>", std::string (1, '\0'),
} };

const std::array<std::string, 8> nonFiniteNumbers { { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e39", "-3e38e9" } };
} // namespace

StateMutator::StateMutator (std::uint32_t seed)
    : random (seed)
{
}

// A limit of 0 yields 0 without drawing, so calls on empty text neither fail nor consume a random
// number.
size_t StateMutator::below (size_t limit)
{
    return limit == 0 ? 0 : std::uniform_int_distribution<size_t> (0, limit - 1) (random);
}

size_t StateMutator::position (const std::string& text)
{
    // There are size + 1 choices, so an insertion can also land after the last byte; empty text
    // gives 0.
    return below (text.size() + 1);
}

std::string StateMutator::mutate (const std::string& text)
{
    auto result = text;
    // Between one and four edits, applied in turn to the growing result.
    const auto count = 1 + below (4);

    for (size_t i = 0; i < count; ++i)
        mutateOnce (result);

    return result;
}

void StateMutator::mutateOnce (std::string& text)
{
    // Cases 0 to 7 and the default (8) are equally likely.
    switch (below (9))
    {
        case 0: // flip one bit
            if (! text.empty())
                text[below (text.size())] ^= static_cast<char> (1 << below (8));
            break;

        case 1: // insert a random byte
            text.insert (position (text), 1, static_cast<char> (below (256)));
            break;

        case 2: // delete a short run
            if (! text.empty())
            {
                const auto start = below (text.size());
                // std::string::erase stops at the end, so a run reaching past it simply cuts the
                // tail.
                text.erase (start, 1 + below (16));
            }
            break;

        case 3: // insert markup
            text.insert (position (text), fragments[below (fragments.size())]);
            break;

        case 4: // end on markup, a cut-off reference or a broken character
            text += fragments[below (fragments.size())];
            break;

        case 5: // truncate
            // Keeps a prefix of 0 to size bytes; empty text stays empty.
            text.resize (below (text.size() + 1));
            break;

        case 6: // repeat a short slice many times, e.g. an element start into deep nesting
        {
            if (text.empty())
                break;

            const auto start = below (text.size());
            const auto slice = text.substr (start, 1 + below (12));
            // Up to 12 bytes repeated up to 1500 times, so one edit can add as much as 18000
            // bytes.
            const auto times = 1 + below (1500);
            std::string repeated;
            repeated.reserve (slice.size() * times);

            for (size_t i = 0; i < times; ++i)
                repeated += slice;

            text.insert (position (text), repeated);
            break;
        }

        case 7: // nest elements
        {
            // Up to 1200 unclosed elements, 3600 bytes at most.
            const auto depth = 1 + below (1200);
            std::string nest;

            for (size_t i = 0; i < depth; ++i)
                nest += "<a>";

            text.insert (position (text), nest);
            break;
        }

        default: // a non-finite number in place of a value
        {
            const std::string key = "value=\"";
            std::vector<size_t> starts;

            // Records the position just after every value=" in the text, searching again from one
            // past each match.
            for (auto at = text.find (key); at != std::string::npos; at = text.find (key, at + 1))
                starts.push_back (at + key.size());

            if (starts.empty())
                break;

            const auto start = starts[below (starts.size())];
            const auto end = text.find ('"', start);
            // Without a closing quote the replaced length is 0, so the number is inserted and
            // nothing is overwritten.
            text.replace (start, end == std::string::npos ? 0 : end - start, nonFiniteNumbers[below (nonFiniteNumbers.size())]);
            break;
        }
    }
}

std::string printableBytes (const std::string& bytes, size_t maxLength)
{
    std::string result;

    for (const auto c : bytes)
    {
        // The limit is checked before each byte, so the result can exceed maxLength by one escape,
        // up to three characters, before the note of the full size is added.
        if (result.size() >= maxLength)
        {
            result += "... (" + std::to_string (bytes.size()) + " bytes in all)";
            break;
        }

        const auto byte = static_cast<unsigned char> (c);

        // Backslash is escaped too, so every \x in the output marks an escape.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
        {
            result += c;
        }
        else
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\x%02x", byte);
            result += escaped;
        }
    }

    return result;
}
} // namespace quillmarsh::testing
