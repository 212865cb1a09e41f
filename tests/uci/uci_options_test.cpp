// The option table: the front end's options, the engine's from its option lines, and values.
#include <gtest/gtest.h>

#include "uci/uci_options.h"

namespace varnek::uci {
namespace {

// The table lists its own options first, then the engine's in the order of their lines. Each line
// is written anew with the default ahead of the range, so "min 50 max 150 default 100" becomes
// "default 100 min 50 max 150". An engine option of type string is left out, as is one whose name
// the table already has in any case, such as "hash".
TEST(UciOptions, DeclaresItsOwnAndTheEnginesOptions) {
    // The argument becomes the default of Hash, seen below as "default 32"; a table made without
    // it starts at 64.
    OptionTable table(32);
    const char* const list[] = {"option name King Safety type spin min 50 max 150 default 100",
                                "option name Style type combo default Solid var Risky var Solid var Normal",
                                "option name Aggressive type check default true",
                                "option name Skipped type string default x",
                                "option name hash type spin min 1 max 9 default 2",  // the front end's name
                                "",
                                "option name After type check default true"};  // after the end of the list
    table.addEngineOptions(list);
    EXPECT_EQ(table.declarations(), (std::vector<std::string>{
                                        "option name Hash type spin default 32 min 1 max 2047",
                                        "option name Clear Hash type button",
                                        "option name MultiPV type spin default 1 min 1 max 128",
                                        "option name Ponder type check default false",
                                        "option name Move Overhead type spin default 30 min 0 max 5000",
                                        "option name LogFile type check default false",
                                        "option name TablebasePath type string default <empty>",
                                        "option name TablebaseCacheKB type spin default 4096 min 1024 max 1048576",
                                        "option name King Safety type spin default 100 min 50 max 150",
                                        "option name Style type combo default Solid var Risky var Solid var Normal",
                                        "option name Aggressive type check default true",
                                    }));
    EXPECT_TRUE(table.find("king safety")->engineOption);
    // The clashing engine line hasn't replaced the table's own entry.
    EXPECT_FALSE(table.find("HASH")->engineOption);
    EXPECT_EQ(table.find("Skipped"), nullptr);
}

// The cases run in order on one table, so each starts from the values left by those before it: 151
// is refused and King Safety stays at the 120 just set. Both ends of a range are allowed, as 50
// and 2047 show.
TEST(UciOptions, TakesOnlyValuesOfTheOptionsTypeAndRange) {
    OptionTable table;
    const char* const list[] = {"option name King Safety type spin min 50 max 150 default 100",
                                "option name Style type combo default Solid var Risky var Solid var Normal", ""};
    table.addEngineOptions(list);
    struct Case {
        const char* name;
        // Absent differs from empty text in the command, but a spin refuses both. A string option
        // takes an absent value, or the word "<empty>", as empty text.
        std::optional<std::string> value;
        bool taken;
        // The value held after the call. It is stored in the declared spelling, so "TRUE" becomes
        // "true" and "risky" becomes "Risky"; a refused value leaves the old one whole.
        const char* after;
    } cases[] = {
        {"King Safety", "120", true, "120"},   {"King Safety", "151", false, "120"},
        {"King Safety", "49", false, "120"},   {"King Safety", "12x", false, "120"},
        {"King Safety", "", false, "120"},     {"King Safety", std::nullopt, false, "120"},
        {"King Safety", "50", true, "50"},     {"Ponder", "TRUE", true, "true"},
        {"Ponder", "yes", false, "true"},      {"Ponder", "false", true, "false"},
        {"Style", "risky", true, "Risky"},     {"Style", "Wild", false, "Risky"},
        {"Hash", "0", false, "64"},            {"Hash", "2048", false, "64"},
        {"Hash", "2047", true, "2047"},        {"MultiPV", "3", true, "3"},
        {"TablebasePath", "/tables/a b;/c", true, "/tables/a b;/c"},
        {"TablebasePath", std::string(1025, 'x'), false, "/tables/a b;/c"},
        {"TablebasePath", "<empty>", true, ""},
        {"TablebasePath", "/t", true, "/t"},
        {"TablebasePath", std::nullopt, true, ""},
        {"TablebaseCacheKB", "1023", false, "4096"}, {"TablebaseCacheKB", "1024", true, "1024"},
    };
    for (const Case& c : cases) {
        UciOption* option = table.find(c.name);
        ASSERT_NE(option, nullptr) << c.name;
        // The result is the reason for a refusal, and empty text means the value was taken.
        const std::string why = table.set(*option, c.value);
        EXPECT_EQ(why.empty(), c.taken) << c.name << " " << c.value.value_or("(none)") << ": " << why;
        EXPECT_EQ(option->value, c.after) << c.name << " " << c.value.value_or("(none)");
    }
}

// The unsent flag marks a value the engine has yet to be given. Setting 100 over the default 100
// changes nothing and leaves it clear; 120 raises it.
TEST(UciOptions, EngineOptionsAreUnsentOnlyWhenChanged) {
    OptionTable table;
    const char* const list[] = {"option name King Safety type spin min 50 max 150 default 100", ""};
    table.addEngineOptions(list);
    // A reference into the table, not a copy, so the calls on the table below show through it.
    UciOption& safety = *table.find("King Safety");
    EXPECT_FALSE(safety.unsent);
    table.set(safety, "100");
    EXPECT_FALSE(safety.unsent);
    table.set(safety, "120");
    EXPECT_TRUE(safety.unsent);
    // Stands in for the caller, which clears the flag once it has passed the value on.
    safety.unsent = false;
    table.markEngineOptionsUnsent();  // a restarted engine has the default again
    EXPECT_TRUE(safety.unsent);
    // MultiPV belongs to the front end, so even a changed value doesn't raise its flag.
    table.set(*table.find("MultiPV"), "2");
    EXPECT_FALSE(table.find("MultiPV")->unsent);
}

}  // namespace
}  // namespace varnek::uci
