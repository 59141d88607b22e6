// Reading saved parameter states from XML text that may be damaged or hostile.

#include "HangWatchdog.h"
#include "StateMutator.h"
#include "TempHome.h"

#include "processor/ParameterState.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace quillmarsh::testing;

namespace
{
// Root tag given to parseParameterState; it is matched ignoring case but never as a prefix.
const juce::Identifier stateType { "Parameters" };
// Time budget the watchdog gets for each parse; the inputs here are small, so a parse that runs
// this long counts as a hang.
constexpr std::chrono::milliseconds parseTimeLimit { 5000 };

// Host state blocks are decoded with String::fromUTF8, which copies the bytes as
// they are; files go through String::createStringFromData, which falls back to
// Windows-1252 for bytes that are not UTF-8. Both must be safe.
juce::String asHostStateText (const std::string& bytes)
{
    // The explicit size lets truncated sequences and bytes after a zero reach the parser.
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

juce::String asFileText (const std::string& bytes)
{
    return juce::String::createStringFromData (bytes.data(), static_cast<int> (bytes.size()));
}

std::string repeated (const std::string& piece, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += piece;

    return result;
}

std::string nested (int depth)
{
    // nested(3) is "<a><a><a></a></a></a>": each element inside the last, depth elements in all.
    return repeated ("<a>", depth) + repeated ("</a>", depth);
}

// A root holding `count` elements in all: the root and count - 1 children.
std::string withElementCount (int count)
{
    // withElementCount(3) gives the root and two PARAM children, three element starts; the
    // children carry a finite value, so none are filtered out.
    return "<Parameters>" + repeated ("<PARAM id=\"unknown\" value=\"1\"/>", count - 1) + "</Parameters>";
}

juce::ValueTree parseGuarded (HangWatchdog& watchdog, const juce::String& text, const std::string& bytes)
{
    juce::ValueTree result;
    // The label carries the printable input, so a hang report shows what caused it; result stays a
    // default, invalid tree unless the parse assigns it.
    watchdog.run (parseTimeLimit, "parseParameterState on: " + printableBytes (bytes),
                  [&] { result = parseParameterState (text, stateType); });
    return result;
}

std::vector<std::string> valuesOf (const juce::ValueTree& state)
{
    std::vector<std::string> values;

    for (const auto& child : state)
        values.push_back (child.getProperty ("value").toString().toStdString());

    return values;
}

// What the plug-in itself writes: the file form (indented, CR LF) and the host
// state form (one line), taken from a real processor with non-default values.
struct WrittenStates
{
    std::string file, hostState;
};

// mix is set to 37.5 so the loaded value can be told apart from the default.
WrittenStates statesWrittenByThePlugin()
{
    TempHome home;
    QuillmarshAudioProcessor processor;
    auto* mix = processor.apvts.getParameter ("mix");
    mix->setValueNotifyingHost (mix->convertTo0to1 (37.5f));

    const auto xml = processor.apvts.copyState().createXml();
    // The first string uses the default text format and the second the single-line format.
    return { xml->toString().toStdString(), xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString() };
}
} // namespace

TEST (ParameterState, RefusesTextThatWouldHangOverrunOrExhaustTheParser)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };

    // Each input goes after one kind of trouble: instructions or text where the scanner might
    // loop, entity expansion, references or byte sequences cut off at the end, malformed UTF-8,
    // too many elements, or nesting deep enough to exhaust the stack.
    const std::vector<Case> cases {
        { "processing instructions around text in an element", "<?\?><S><?\?>>" },
        { "processing instruction then text inside the root",
          "<Parameters><PARAM id=\"mix\" value=\"40\"/><?x?>oops</Parameters>" },
        { "processing instruction between blank lines and text",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n  <?x?>\r\n  text\r\n</Parameters>\r\n" },
        { "processing instruction inside a start tag", "<Parameters <?x?> a=\"1\"><?y?>z</Parameters>" },
        { "self-referencing entity in a DTD",
          "<!DOCTYPE Parameters [<!ENTITY e \"<a>&e;</a>\">]><Parameters>&e;</Parameters>" },
        { "entity expansion bomb",
          "<!DOCTYPE Parameters [<!ENTITY a \"xxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
          "<Parameters v=\"&b;&b;&b;\"/>" },
        { "hex character reference cut off by the end", "<Parameters><PARAM id=\"mix\" value=\"&#x4" },
        { "hex character reference cut off right after x", "<Parameters>&#X" },
        { "lead byte right before the end", "<Parameters>\xf1" },
        { "continuation byte on its own (JUCE decodes 0xbc as '<')", "<Parameters>\xbc?x?>y</Parameters>" },
        { "five-byte sequence", "<Parameters>\xf8\x88\x80\x80\x80</Parameters>" },
        { "overlong '<'", "<Parameters>\xc0\xbc</Parameters>" },
        { "one element more than the limit", withElementCount (maxXmlElementStarts + 1) },
        { "nesting deep enough to overflow the stack", nested (100000) },
    };

    HangWatchdog watchdog;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = asHostStateText (c.bytes);
        // The precheck alone must refuse each input, and the full parse must refuse it too, within
        // the time limit.
        EXPECT_FALSE (isSafeForXmlParser (text));
        EXPECT_FALSE (parseGuarded (watchdog, text, c.bytes).isValid());
    }
}

TEST (ParameterState, AcceptsWhatThePluginWritesAndReasonableHandEdits)
{
    const auto written = statesWrittenByThePlugin();

    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> values; // of the root's children, in order
    };

    // Hand-written inputs that must load: a lower-case root, comments and an instruction before
    // the root, references, non-ASCII text and CDATA, none of which add children.
    const std::vector<Case> cases {
        { "lower-case root, comments, a stylesheet instruction before the root",
          "<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"look.css\"?>\n<!-- my setting <?not an instruction?> -->\n"
          "<parameters>\n\t<!-- louder -->\n\t<PARAM id='mix' value='40'/>\n</parameters>\n",
          { "40" } },
        { "entities and character references in values",
          "<Parameters><PARAM id=\"mix\" value=\"&#52;&#x30;\"/><PARAM id=\"x\" value=\"&amp;&lt;&gt;\"/></Parameters>",
          { "40", "&<>" } },
        { "non-ASCII text", "<Parameters><!-- R\xc3\xa9glage \xe2\x80\x93 voix \xf0\x9f\x8e\xa4 --><PARAM id=\"mix\" value=\"1\"/></Parameters>",
          { "1" } },
        { "a CDATA section", "<Parameters><PARAM id=\"mix\" value=\"2\"/><![CDATA[ <a> ]]></Parameters>", { "2" } },
    };

    HangWatchdog watchdog;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = asHostStateText (c.bytes);
        const auto state = parseGuarded (watchdog, text, c.bytes);
        ASSERT_TRUE (state.isValid());
        EXPECT_EQ (valuesOf (state), c.values);
    }

    // Each of the plugin's own forms, decoded both as host state and as file text, must load
    // whole: twenty children with mix still "37.5".
    for (const auto* bytes : { &written.file, &written.hostState })
    {
        for (const auto& text : { asHostStateText (*bytes), asFileText (*bytes) })
        {
            const auto state = parseGuarded (watchdog, text, *bytes);
            ASSERT_TRUE (state.isValid()) << *bytes;
            EXPECT_EQ (state.getType(), stateType);
            ASSERT_EQ (state.getNumChildren(), 20);
            EXPECT_EQ (state.getChildWithProperty ("id", "mix").getProperty ("value").toString(), "37.5");
        }
    }

    // Exactly the limit is accepted, the other side of the boundary from the refused
    // limit-plus-one case.
    const auto atTheLimit = withElementCount (maxXmlElementStarts);
    const auto state = parseGuarded (watchdog, asHostStateText (atTheLimit), atTheLimit);
    ASSERT_TRUE (state.isValid());
    // The root counts as one element start, so the children number one fewer than the limit.
    EXPECT_EQ (state.getNumChildren(), maxXmlElementStarts - 1);
}

TEST (ParameterState, TakesOnlyARootWhoseTagIsTheStateTypeIgnoringCase)
{
    // Any casing of the root tag is accepted; a different tag, a longer tag, an unclosed root,
    // bare text and empty input are refused.
    const std::vector<std::pair<std::string, bool>> cases {
        { "<Parameters/>", true },
        { "<PARAMETERS><PARAM id=\"mix\" value=\"1\"/></PARAMETERS>", true },
        { "<parameters></parameters>", true },
        { "<Preset><PARAM id=\"mix\" value=\"1\"/></Preset>", false },
        { "<ParametersX/>", false },
        { "<Parameters><PARAM id=\"mix\" value=\"1\"/>", false }, // never closed
        { "Parameters", false },
        { "", false },
    };

    for (const auto& [bytes, accepted] : cases)
    {
        SCOPED_TRACE (bytes);
        // These inputs are short and plain, so no watchdog is used.
        const auto state = parseParameterState (asHostStateText (bytes), stateType);
        EXPECT_EQ (state.isValid(), accepted);

        if (accepted)
        {
            EXPECT_TRUE (state.getType().toString().equalsIgnoreCase ("Parameters"));
        }
    }
}

TEST (ParameterState, LeavesOutChildrenWhoseValueIsNotAFiniteFloat)
{
    // Every direct child with an id is checked, whatever its tag: NaN and infinity in any spelling
    // go, as does 1e39, which overflows a float; 1e-50 underflows to a finite zero and stays.
    // Non-numeric, empty or missing values stay, and a nested child is not examined.
    const std::string bytes =
        "<Parameters>"
        "<PARAM id=\"a\" value=\"nan\"/><PARAM id=\"b\" value=\"NaN\"/><PARAM id=\"c\" value=\"-nan\"/>"
        "<PARAM id=\"d\" value=\"inf\"/><PARAM id=\"e\" value=\"-inf\"/><PARAM id=\"f\" value=\"Infinity\"/>"
        "<PARAM id=\"g\" value=\"1e39\"/>"               // finite as a double, infinite as a float
        "<Other id=\"h\" value=\"nan\"/>"                // the parameter tree reads any child with an id
        "<PARAM id=\"keep1\" value=\"-15\"/><PARAM id=\"keep2\" value=\"3e38\"/><PARAM id=\"keep3\" value=\"1e-50\"/>"
        "<PARAM id=\"keep4\" value=\"abc\"/><PARAM id=\"keep5\" value=\"\"/><PARAM id=\"keep6\"/>"
        "<PARAM id=\"keep7\" value=\"1\"><Inner value=\"nan\"/></PARAM>"
        "</Parameters>";

    const auto state = parseParameterState (asHostStateText (bytes), stateType);
    ASSERT_TRUE (state.isValid());

    std::vector<std::string> ids;

    for (const auto& child : state)
        ids.push_back (child.getProperty ("id").toString().toStdString());

    // Survivors keep their order from the input.
    EXPECT_EQ (ids, (std::vector<std::string> { "keep1", "keep2", "keep3", "keep4", "keep5", "keep6", "keep7" }));
}

TEST (ParameterState, FuzzedStateTextsNeverHangCrashOrLetNonFiniteValuesThrough)
{
    const auto written = statesWrittenByThePlugin();
    const std::vector<std::string> seeds {
        written.file,
        written.hostState,
        "<?xml version=\"1.0\"?>\n<!-- c --><parameters><PARAM id='mix' value='40'/><![CDATA[x]]>&amp;</parameters>",
    };

    constexpr int inputsPerSeed = 3000;
    int accepted = 0, refused = 0;
    HangWatchdog watchdog;

    for (size_t s = 0; s < seeds.size(); ++s)
    {
        // A fixed seed for each base text makes every failure repeatable.
        StateMutator mutator (static_cast<std::uint32_t> (0x5eed0000u + s));

        for (int i = 0; i < inputsPerSeed; ++i)
        {
            const auto bytes = mutator.mutate (seeds[s]);

            // Every mutation is parsed under both decodings, so each seed yields 6000 parses.
            for (const auto& text : { asHostStateText (bytes), asFileText (bytes) })
            {
                const auto state = parseGuarded (watchdog, text, bytes);

                if (! state.isValid())
                {
                    ++refused;
                    continue;
                }

                ++accepted;
                // Only accepted states are checked; a refusal is already a valid outcome.
                EXPECT_TRUE (state.getType().toString().equalsIgnoreCase ("Parameters")) << printableBytes (bytes);

                for (const auto& child : state)
                {
                    if (child.hasProperty ("value"))
                    {
                        // The value is checked after conversion to float, where overflow would
                        // become infinite.
                        EXPECT_TRUE (std::isfinite (static_cast<float> (child.getProperty ("value"))))
                            << printableBytes (bytes);
                    }
                }
            }
        }
    }

    // Both outcomes must be common, or the mutations test nothing.
    EXPECT_GT (accepted, 1000);
    // Out of 18000 parses in all, more than 1000 must be accepted and more than 1000 refused.
    EXPECT_GT (refused, 1000);
}
