#include "processor/ParameterState.h"

#include <cmath>
#include <string_view>

namespace
{
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier parameterType { "PARAM" };

bool isContinuationByte (unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// JUCE steps through UTF-8 text by the lead byte alone, without looking at the
// bytes it skips, so a lead byte just before the terminating zero makes the
// parser walk past the end of the text. Only complete, well-formed sequences are
// let through. (Encoded surrogates are allowed: JUCE itself writes them when it
// converts a UTF-16 file, and they step like any other three-byte sequence.)
bool isWellFormedUtf8 (std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t continuationBytes = 0;
        unsigned char secondMin = 0x80, secondMax = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            continuationBytes = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
            continuationBytes = 2;
        else if (lead >= 0xf0 && lead <= 0xf4)
            continuationBytes = 3;
        else
            return false;

        if (lead == 0xe0)
            secondMin = 0xa0;
        else if (lead == 0xf0)
            secondMin = 0x90;
        else if (lead == 0xf4)
            secondMax = 0x8f;

        if (text.size() - i <= continuationBytes)
            return false;

        const auto second = static_cast<unsigned char> (text[i + 1]);

        if (second < secondMin || second > secondMax)
            return false;

        for (size_t k = 2; k <= continuationBytes; ++k)
            if (! isContinuationByte (static_cast<unsigned char> (text[i + k])))
                return false;

        i += continuationBytes + 1;
    }

    return true;
}

bool containsIgnoringAsciiCase (std::string_view text, std::string_view upperCaseNeedle)
{
    const auto toUpper = [] (char c) { return (c >= 'a' && c <= 'z') ? static_cast<char> (c - 'a' + 'A') : c; };

    if (text.size() < upperCaseNeedle.size())
        return false;

    for (size_t start = 0; start + upperCaseNeedle.size() <= text.size(); ++start)
    {
        size_t matched = 0;

        while (matched < upperCaseNeedle.size() && toUpper (text[start + matched]) == upperCaseNeedle[matched])
            ++matched;

        if (matched == upperCaseNeedle.size())
            return true;
    }

    return false;
}

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "&#x" and its hex digits cut off by the end of the text: the parser steps over
// the character that ends the digits, here the terminating zero.
bool endsInCutOffHexReference (std::string_view text)
{
    auto end = text.size();

    while (end > 0 && isHexDigit (text[end - 1]))
        --end;

    const auto head = text.substr (0, end);
    return head.size() >= 3 && head[head.size() - 3] == '&' && head[head.size() - 2] == '#'
           && (head.back() == 'x' || head.back() == 'X');
}

void dropNonFiniteValues (juce::ValueTree& state)
{
    // The parameter tree takes a value from any direct child whose "id" names a
    // parameter, whatever the child's type, so every direct child is checked.
    for (auto i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);

        if (child.hasProperty (valueProperty) && ! std::isfinite (static_cast<float> (child.getProperty (valueProperty))))
            state.removeChild (i, nullptr);
    }
}

// The state the parameter tree takes, under the tree's own root: one element per
// parameter that the text gives a value (or an element without one, which
// returns that parameter to its default), holding only its id and its value as a
// number. Anything else the text holds (elements the plug-in does not know, ids
// of no parameter, attributes, nested content, however large) would otherwise
// stay in the tree and be written into every later state, preset and
// configuration file. The elements keep the text's order, which is the order the
// parameters take their values in; of several elements for one parameter only
// the last counts, as it would have.
juce::ValueTree knownParametersOnly (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree known (parameters.state.getType());

    for (const auto& child : state)
    {
        const auto id = child.getProperty (idProperty).toString();

        if (parameters.getParameter (id) == nullptr)
            continue;

        auto element = known.getChildWithProperty (idProperty, id);

        if (element.isValid())
            known.removeChild (element, nullptr);

        element = juce::ValueTree (parameterType);
        element.setProperty (idProperty, id, nullptr);

        // As a number, exactly as the parameter tree reads it: text through a
        // double, which the tree then narrows to a float.
        if (child.hasProperty (valueProperty))
            element.setProperty (valueProperty, static_cast<double> (child.getProperty (valueProperty)), nullptr);

        known.appendChild (element, nullptr);
    }

    return known;
}

// JUCE's parameter tree resets a parameter that has no element in a new state to
// its default (it appends an element without a value and reads that). Giving each
// such parameter an element with its current value keeps the value instead.
void addElementsForAbsentParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);

        if (withId == nullptr || parameters.getParameter (withId->paramID) != parameter)
            continue;

        if (state.getChildWithProperty (idProperty, withId->paramID).isValid())
            continue;

        juce::ValueTree element (parameterType);
        element.setProperty (idProperty, withId->paramID, nullptr);
        element.setProperty (valueProperty, parameters.getRawParameterValue (withId->paramID)->load(), nullptr);
        state.appendChild (element, nullptr);
    }
}
} // namespace

bool isSafeForXmlParser (const juce::String& xmlText)
{
    // The parser, like every String operation, stops at the first zero byte.
    const std::string_view text (xmlText.toRawUTF8());

    if (! isWellFormedUtf8 (text))
        return false;

    // A DTD's entities are expanded recursively and without limit.
    if (containsIgnoringAsciiCase (text, "<!DOCTYPE"))
        return false;

    if (endsInCutOffHexReference (text))
        return false;

    // Inside an element, a processing instruction followed by text sends the
    // parser round the same spot for ever. Before the root element they are
    // skipped safely. The first '<' that can open an element is taken as the
    // root's start; any later "<?" is refused.
    bool beforeFirstElement = true;
    int elementStarts = 0;

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '<')
            continue;

        const auto next = i + 1 < text.size() ? text[i + 1] : '\0';

        if (next == '?')
        {
            if (! beforeFirstElement)
                return false;

            continue;
        }

        if (next == '!' || next == '/')
            continue;

        // The parser recurses once per nesting level; no more levels than
        // elements, and no more elements than the '<' that can open one.
        beforeFirstElement = false;

        if (++elementStarts > maxXmlElementStarts)
            return false;
    }

    return true;
}

juce::ValueTree parseParameterState (const juce::String& xmlText, const juce::Identifier& stateType)
{
    if (! isSafeForXmlParser (xmlText))
        return {};

    const auto xml = juce::parseXML (xmlText);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    auto state = juce::ValueTree::fromXml (*xml);
    dropNonFiniteValues (state);
    return state;
}

bool restoreParameterState (juce::AudioProcessorValueTreeState& parameters, const juce::String& xmlText)
{
    const auto parsed = parseParameterState (xmlText, parameters.state.getType());

    if (! parsed.isValid())
        return false;

    auto state = knownParametersOnly (parsed, parameters);
    addElementsForAbsentParameters (state, parameters);
    parameters.replaceState (state);
    return true;
}
