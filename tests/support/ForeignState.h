#pragma once

// A state text as another program, or another version of the plug-in, might
// leave it: two of the plug-in's parameters among content the plug-in does not
// know, and what a state the plug-in wrote afterwards must look like.

#include "ExpectedParameters.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillmarsh::testing
{
// The known values the foreign state carries: every other parameter is absent.
inline constexpr float foreignThreshold = -42.0f;
inline constexpr float foreignRatio = 8.0f;

// About paddingBytes of unknown content, in three large attributes (on the root,
// on an unknown nested element and on a known parameter's element), around an
// unknown element tree, a "PARAM" whose id names no parameter, and a known
// parameter's element with a child of its own.
inline std::string foreignStateText (size_t paddingBytes)
{
    const std::string padding (paddingBytes / 3, 'x');

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Parameters vendorData=\"" + padding + "\" version=\"9\">\n"
           "  <EditorState width=\"1060\"><Theme name=\"dark\" blob=\"" + padding + "\"/></EditorState>\n"
           "  <PARAM id=\"threshold\" value=\"-42\" comment=\"" + padding + "\"/>\n"
           "  <PARAM id=\"legacyDrive\" value=\"77\"/>\n"
           "  <PARAM id=\"ratio\" value=\"8\"><History last=\"4\"/></PARAM>\n"
           "</Parameters>\n";
}

// What the plug-in writes: the root "Parameters" with one "PARAM" element per
// parameter, each holding its id and value and nothing else.
inline ::testing::AssertionResult holdsOnlyTheParameters (const juce::String& xmlText)
{
    const auto xml = juce::parseXML (xmlText);

    if (xml == nullptr)
        return ::testing::AssertionFailure() << "not XML";

    if (xml->getTagName() != "Parameters" || xml->getNumAttributes() != 0)
        return ::testing::AssertionFailure() << "root " << xml->getTagName() << " with "
                                             << xml->getNumAttributes() << " attributes";

    std::set<std::string> ids;

    for (const auto* element : xml->getChildIterator())
    {
        if (element->getTagName() != "PARAM" || element->getNumAttributes() != 2 || element->getNumChildElements() != 0
            || ! element->hasAttribute ("id") || ! element->hasAttribute ("value"))
            return ::testing::AssertionFailure() << "element " << element->toString().substring (0, 200);

        ids.insert (element->getStringAttribute ("id").toStdString());
    }

    std::set<std::string> expected;

    for (const auto& parameter : expectedParameters)
        expected.insert (parameter.id);

    if (ids != expected || xml->getNumChildElements() != static_cast<int> (expected.size()))
        return ::testing::AssertionFailure() << xml->getNumChildElements() << " elements, not one per parameter";

    return ::testing::AssertionSuccess();
}
} // namespace quillmarsh::testing
