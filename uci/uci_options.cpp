/*
 * Keeps the front end's and the engine's options in one list and turns them into the text of the
 * UCI exchange. The constructor fills in the front end's own options, and addEngineOptions then
 * appends the engine's, so on a name clash the earlier entry stays. Values live as text in one
 * normal spelling, which set enforces; number, flag and the comparison with the default rely on
 * it. An engine option changed by set is marked unsent, and the mark stays until the code that
 * hands the value to the engine clears it.
 */
#include "uci/uci_options.h"

#include <strings.h>

#include <charconv>
#include <cstdlib>

#include "adapter/host/option_lines.h"
#include "uci/clock_mapping.h"

namespace varnek::uci {

namespace {

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

UciOption spin(const char* name, int minimum, int maximum, int value) {
    UciOption option;
    option.type = UciOption::SPIN;
    option.name = name;
    option.minimum = minimum;
    option.maximum = maximum;
    option.defaultValue = option.value = std::to_string(value);
    return option;
}

UciOption check(const char* name, bool value) {
    UciOption option;
    option.type = UciOption::CHECK;
    option.name = name;
    option.defaultValue = option.value = value ? "true" : "false";
    return option;
}

// Default and value stay empty, which declaration writes as EMPTY_STRING_VALUE.
UciOption textOption(const char* name) {
    UciOption option;
    option.type = UciOption::STRING;
    option.name = name;
    return option;
}

UciOption button(const char* name) {
    UciOption option;
    option.type = UciOption::BUTTON;
    option.name = name;
    return option;
}

}  // namespace

OptionTable::OptionTable(int hashMegabytes) {
    options_.push_back(spin(HASH_OPTION, 1, MAX_HASH_MB, hashMegabytes));
    options_.push_back(button(CLEAR_HASH_OPTION));
    options_.push_back(spin(MULTIPV_OPTION, 1, MAX_LINES, 1));
    options_.push_back(check(PONDER_OPTION, false));
    options_.push_back(spin(MOVE_OVERHEAD_OPTION, 0, MAX_MOVE_OVERHEAD_MS, DEFAULT_MOVE_OVERHEAD_MS));
    options_.push_back(check(LOG_FILE_OPTION, false));
    options_.push_back(textOption(TABLEBASE_PATH_OPTION));
    options_.push_back(spin(TABLEBASE_CACHE_OPTION, MIN_TABLEBASE_CACHE_KB, MAX_TABLEBASE_CACHE_KB,
                            DEFAULT_TABLEBASE_CACHE_KB));
}

// A null list, a null entry or an empty text ends the loop. The find also catches a name repeated
// within the engine's own list, so its first line wins.
void OptionTable::addEngineOptions(const char* const* list) {
    for (; list && *list && **list; ++list) {
        const std::optional<OptionLine> line = parseOptionLine(*list);
        if (!line || line->name.empty() || find(line->name)) continue;
        UciOption option;
        option.name = line->name;
        option.engineOption = true;
        switch (line->type) {
            case OptionLine::SPIN:
                option = spin(line->name.c_str(), line->minimum, line->maximum, line->defaultValue);
                break;
            case OptionLine::CHECK:
                option = check(line->name.c_str(), line->defaultValue != 0);
                break;
            case OptionLine::COMBO:
                // A combo without choices has no default to take, so the line is dropped; this
                // continue goes on with the for loop.
                if (line->choices.empty()) continue;
                option.type = UciOption::COMBO;
                option.choices = line->choices;
                option.defaultValue = option.value = line->choices[line->defaultChoice()];
                break;
        }
        // Needed again here: spin and check return a fresh option, which overwrites the flag set
        // before the switch.
        option.engineOption = true;
        options_.push_back(option);
    }
}

std::vector<std::string> OptionTable::declarations() const {
    std::vector<std::string> lines;
    for (const UciOption& option : options_) lines.push_back(declaration(option));
    return lines;
}

// The pointer leads into options_, so it holds only until another option is appended.
UciOption* OptionTable::find(const std::string& name) {
    for (UciOption& option : options_)
        if (sameName(option.name, name)) return &option;
    return nullptr;
}

const UciOption* OptionTable::find(const std::string& name) const {
    return const_cast<OptionTable*>(this)->find(name);
}

// Each check returns before the option is touched, so a refused value leaves the old one in force.
std::string OptionTable::set(UciOption& option, const std::optional<std::string>& value) {
    if (option.type == UciOption::BUTTON) return {};
    if (option.type == UciOption::STRING && !value) {
        option.value.clear();  // "setoption name X" without a value empties a text
        return {};
    }
    if (!value) return "option " + option.name + " needs a value";
    std::string taken;
    switch (option.type) {
        case UciOption::SPIN: {
            int number = 0;
            const char* end = value->data() + value->size();
            auto [stop, error] = std::from_chars(value->data(), end, number);
            // from_chars takes neither leading blanks nor a plus sign and reports overflow as an
            // error. For "12x" it reads 12 but stops before the end, so that is refused too.
            if (error != std::errc() || stop != end) return "option " + option.name + ": \"" + *value + "\" is not a number";
            if (number < option.minimum || number > option.maximum)
                return "option " + option.name + ": " + *value + " is outside " + std::to_string(option.minimum) +
                       ".." + std::to_string(option.maximum);
            // Written anew from the number, so "064" is kept as "64" and compares equal to a
            // default of "64".
            taken = std::to_string(number);
            break;
        }
        case UciOption::CHECK:
            if (!sameName(*value, "true") && !sameName(*value, "false"))
                return "option " + option.name + ": \"" + *value + "\" is neither true nor false";
            taken = sameName(*value, "true") ? "true" : "false";
            break;
        case UciOption::COMBO:
            // The choice's own spelling is kept, not the GUI's; no match leaves the text empty,
            // which means refusal.
            for (const std::string& choice : option.choices)
                if (sameName(choice, *value)) taken = choice;
            if (taken.empty()) return "option " + option.name + ": \"" + *value + "\" is not one of its choices";
            break;
        case UciOption::STRING:
            if (value->size() > MAX_STRING_OPTION)
                return "option " + option.name + ": longer than " + std::to_string(MAX_STRING_OPTION) + " characters";
            taken = *value == EMPTY_STRING_VALUE ? std::string() : *value;
            break;
        case UciOption::BUTTON:
            break;
    }
    // Must come before the assignment, which would hide the change. The mark is only set here:
    // going from A to B and back to A leaves it on, and A is sent again.
    if (option.engineOption && taken != option.value) option.unsent = true;
    option.value = taken;
    return {};
}

// An unknown name gives 0.
int OptionTable::number(const char* name) const {
    const UciOption* option = find(name);
    return option ? std::atoi(option->value.c_str()) : 0;
}

// The exact comparison is enough, because check and set store only lower-case "true" or "false".
bool OptionTable::flag(const char* name) const {
    const UciOption* option = find(name);
    return option && option->value == "true";
}

std::string OptionTable::text(const char* name) const {
    const UciOption* option = find(name);
    return option ? option->value : std::string();
}

// Compares with the default because a new engine starts from its defaults. Options that equal
// theirs lose the mark, even if it was on.
void OptionTable::markEngineOptionsUnsent() {
    for (UciOption& option : options_)
        if (option.engineOption) option.unsent = option.value != option.defaultValue;
}

// Tells the default, not the current value, so a repeated "uci" gives the same lines after a
// setoption. With 64 as the starting size, Hash gives "option name Hash type spin default 64 min 1
// max 2047".
std::string declaration(const UciOption& option) {
    std::string line = "option name " + option.name + " type ";
    switch (option.type) {
        case UciOption::SPIN:
            return line + "spin default " + option.defaultValue + " min " + std::to_string(option.minimum) + " max " +
                   std::to_string(option.maximum);
        case UciOption::CHECK:
            return line + "check default " + option.defaultValue;
        case UciOption::COMBO:
            line += "combo default " + option.defaultValue;
            for (const std::string& choice : option.choices) line += " var " + choice;
            return line;
        case UciOption::BUTTON:
            return line + "button";
        case UciOption::STRING:
            return line + "string default " + (option.defaultValue.empty() ? EMPTY_STRING_VALUE : option.defaultValue);
    }
    return line;
}

}  // namespace varnek::uci
