// The option-line grammar: the engine's own line, every type, and the lines that are skipped.
#include <gtest/gtest.h>

#include "adapter/host/option_lines.h"

namespace varnek {
namespace {

// The tests pass raw text to parseOptionLine and check the fields of what comes back. A line that
// fits the grammar gives a result that tests true, and any other gives one that tests false, so
// ASSERT_TRUE has to come before the first dereference.
TEST(OptionLines, TheEnginesKingSafetyLineIsASpin) {
    const auto o = parseOptionLine("option name King Safety type spin min 50 max 150 default 100");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->type, OptionLine::SPIN);
    EXPECT_EQ(o->name, "King Safety");
    EXPECT_EQ(o->minimum, 50);
    EXPECT_EQ(o->maximum, 150);
    EXPECT_EQ(o->defaultValue, 100);
}

TEST(OptionLines, SpinNumbersMaySignAndBlanksMayRun) {
    const auto o = parseOptionLine("option name Contempt type spin  min   -100 max 100 default -5");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->minimum, -100);
    EXPECT_EQ(o->defaultValue, -5);
}

// Only a lower-case t counts, and the rest of the word is not compared: "tja" gives 1 while "TRUE"
// gives 0.
TEST(OptionLines, ChecksAreTrueWhenTheirWordBeginsWithT) {
    struct Case {
        const char* line;
        int value;
    } cases[] = {
        {"option name Ponder type check default true", 1},
        {"option name Ponder type check default false", 0},
        {"option name Ponder type check default tja", 1},
        {"option name Ponder type check default TRUE", 0},
    };
    for (const Case& c : cases) {
        const auto o = parseOptionLine(c.line);
        ASSERT_TRUE(o) << c.line;
        EXPECT_EQ(o->type, OptionLine::CHECK);
        EXPECT_EQ(o->defaultValue, c.value) << c.line;
        // A check fills the same numeric fields as a spin, with 1 as its upper bound.
        EXPECT_EQ(o->maximum, 1);
    }
}

TEST(OptionLines, CombosListTheirChoicesAndSelectTheLastContainingTheDefault) {
    auto o = parseOptionLine("option name Style type combo default Solid var Risky var Solid var Normal");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->type, OptionLine::COMBO);
    EXPECT_EQ(o->choices, (std::vector<std::string>{"Risky", "Solid", "Normal"}));
    // The index follows the order of the var entries: Risky is 0, Solid is 1.
    EXPECT_EQ(o->defaultChoice(), 1);
    o = parseOptionLine("option name Book type combo default  var Main var Side");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->defaultChoice(), 1);  // an empty default is in every text: the last choice
    std::string many = "option name Many type combo default c0";
    // Offers c0 to c69; the line is still accepted, but its list stops at 64 choices.
    for (int i = 0; i < 70; ++i) many += " var c" + std::to_string(i);
    o = parseOptionLine(many);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->choices.size(), 64u);
}

TEST(OptionLines, LinesOutsideTheGrammarAreSkipped) {
    // In order: an unsupported type, an empty line, no leading "option", no "type", a maximum
    // beyond 32 bits, a spin without a default, and a check whose default has no word.
    for (const char* line : {"option name X type string default y", "", "name King Safety type spin min 1 max 2 default 1",
                             "option name NoType spin min 1 max 2 default 1",
                             "option name Big type spin min 0 max 99999999999 default 1",
                             "option name Half type spin min 0 max 10", "option name C type check default"}) {
        EXPECT_FALSE(parseOptionLine(line)) << line;
    }
}

}  // namespace
}  // namespace varnek
