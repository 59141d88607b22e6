#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Reading a saved parameter state (a preset file, the user default, an imported
// configuration or the host's state block) from its XML text. Every byte of such
// text comes from outside the plug-in, so it is checked before JUCE's XML parser
// sees it: that parser loops forever or reads past the end of its input on some
// malformed text, and recurses once per nesting level.

// The parameter tree held by the text: a valid tree only when the text is safe to
// parse and its root element's tag equals stateType, ignoring case. Direct
// children whose "value" is not a finite number (as the parameter tree reads it,
// a float) are left out, so those parameters keep their current values.
juce::ValueTree parseParameterState (const juce::String& xmlText, const juce::Identifier& stateType);

// Makes the parameter tree take the state held by the text: each parameter takes
// the value of its element (its default when the element has no "value"), and a
// parameter without an element, or whose value was left out, keeps its current
// value. Only the parameters and their values are kept: whatever else the text
// holds is dropped, so it is never written out again. Returns false and changes
// nothing when parseParameterState refuses the text.
bool restoreParameterState (juce::AudioProcessorValueTreeState& parameters, const juce::String& xmlText);

// Whether the text can be handed to JUCE's XML parser without the risk of a hang,
// a read past its end or a stack overflow. Well-formed UTF-8 documents without a
// DTD, with at most maxXmlElementStarts elements and no processing instruction
// after the prolog, pass.
bool isSafeForXmlParser (const juce::String& xmlText);

// The most element start tags a state text may hold. The plug-in writes 21; the
// limit only bounds the parser's recursion depth.
inline constexpr int maxXmlElementStarts = 1000;
