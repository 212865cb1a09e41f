// The grammar of the engine's option lines, shared by every front end that shows the engine's
// options (the host adapter and the UCI front end):
//   option name NAME type spin min N max N default N
//   option name NAME type check default WORD          (true when WORD begins with "t")
//   option name NAME type combo default TEXT var CHOICE var CHOICE ...
// A line that follows none of these is skipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnek {

inline constexpr int MAX_COMBO_CHOICES = 64;

struct OptionLine {
    enum Type { CHECK = 1, SPIN = 2, COMBO = 5 } type = SPIN;
    std::string name;
    int minimum = 0, maximum = 0, defaultValue = 0;  // spin; check: 0, 1 and its default
    std::string defaultText;                         // combo
    std::vector<std::string> choices;                // combo, at most MAX_COMBO_CHOICES

    // The choice the default selects: the last one whose text contains the default text.
    int defaultChoice() const;
};

// The option a line describes, or nothing when it follows no form of the grammar.
std::optional<OptionLine> parseOptionLine(const std::string& line);

}  // namespace varnek
