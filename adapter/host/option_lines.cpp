/*
 * Turns one option line of the engine into an OptionLine. parseOptionLine cuts the line into a
 * name and a type part, then offers the type part to the spin, check and combo parsers in turn
 * until one accepts it. Spin and check go through a small pattern matcher, while combo walks from
 * separator to separator because its texts may hold blanks. defaultChoice works afterwards on the
 * texts the combo parser stored.
 */
#include "adapter/host/option_lines.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace varnek {

namespace {

// Reads the text against a pattern of words: a blank in the pattern matches any run of blanks
// (none included), "%d" a signed decimal number after optional blanks, other characters
// themselves. Numbers outside the int range do not match.
bool matchPattern(const char* text, const char* pattern, int* numbers) {
    const char* t = text;
    // Counts the numbers stored: the caller's array needs a slot for each "%d", and a pattern
    // without one may come with nullptr.
    int n = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p == ' ') {
            while (std::isspace(static_cast<unsigned char>(*t))) ++t;
        } else if (p[0] == '%' && p[1] == 'd') {
            while (std::isspace(static_cast<unsigned char>(*t))) ++t;
            char* end = nullptr;
            const long v = std::strtol(t, &end, 10);
            if (end == t || v < INT_MIN || v > INT_MAX) return false;
            numbers[n++] = static_cast<int>(v);
            t = end;
            ++p;
        } else if (*t++ != *p) {
            // Text that ends early also fails here, since its closing zero byte differs from the
            // pattern character, so nothing beyond it is read.
            return false;
        }
    }
    return true;
}

bool parseSpin(const std::string& typePart, OptionLine& out) {
    int v[3];
    if (!matchPattern(typePart.c_str(), "spin min %d max %d default %d", v)) return false;
    out.type = OptionLine::SPIN;
    out.minimum = v[0];
    out.maximum = v[1];
    out.defaultValue = v[2];
    return true;
}

bool parseCheck(const std::string& typePart, OptionLine& out) {
    if (!matchPattern(typePart.c_str(), "check default ", nullptr)) return false;
    size_t at = typePart.find("default") + 7;
    while (at < typePart.size() && std::isspace(static_cast<unsigned char>(typePart[at]))) ++at;
    // With no further blank, find gives npos and the count exceeds what is left, so substr takes
    // the word up to the end.
    const std::string word = typePart.substr(at, typePart.find(' ', at) - at);
    if (word.empty()) return false;
    out.type = OptionLine::CHECK;
    out.minimum = 0;
    out.maximum = 1;
    out.defaultValue = word[0] == 't' ? 1 : 0;
    return true;
}

// After "combo ": "default TEXT" up to the next " var ", and " var CHOICE" items up to the next
// " var " or the end; an item of any other form ends the list.
bool parseCombo(const std::string& typePart, OptionLine& out) {
    static const std::string COMBO = "combo ", DEFAULT = "default ", VAR = " var ";
    if (typePart.compare(0, COMBO.size(), COMBO) != 0) return false;
    out.type = OptionLine::COMBO;
    size_t at = COMBO.size();
    while (at < typePart.size()) {
        if (typePart.compare(at, DEFAULT.size(), DEFAULT) == 0) {
            const size_t start = at + DEFAULT.size();
            const size_t end = typePart.find(VAR, start);
            out.defaultText = typePart.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // end is the blank that opens the next " var ", so the next round finds that separator
            // whole.
            at = end == std::string::npos ? typePart.size() : end;
        } else if (typePart.compare(at, VAR.size(), VAR) == 0) {
            const size_t start = at + VAR.size();
            const size_t end = typePart.find(VAR, start);
            // Choices past the limit are dropped, but at still moves on, so the loop ends.
            if (static_cast<int>(out.choices.size()) < MAX_COMBO_CHOICES)
                out.choices.push_back(typePart.substr(start, end == std::string::npos ? std::string::npos : end - start));
            at = end == std::string::npos ? typePart.size() : end;
        } else {
            break;
        }
    }
    return true;
}

}  // namespace

int OptionLine::defaultChoice() const {
    // With choices "Normal" and "Normal Plus" and the default "Normal", both contain the text and
    // the later index, 1, wins; without a match the answer is 0.
    int selected = -1;
    for (int i = 0; i < static_cast<int>(choices.size()); ++i)
        if (choices[i].find(defaultText) != std::string::npos) selected = i;
    return selected < 0 ? 0 : selected;
}

std::optional<OptionLine> parseOptionLine(const std::string& line) {
    static const std::string PREFIX = "option name ", TYPE = " type ";
    if (line.compare(0, PREFIX.size(), PREFIX) != 0) return std::nullopt;
    const size_t typeAt = line.find(TYPE, PREFIX.size());
    if (typeAt == std::string::npos) return std::nullopt;
    OptionLine out;
    out.name = line.substr(PREFIX.size(), typeAt - PREFIX.size());
    const std::string typePart = line.substr(typeAt + TYPE.size());
    // Each parser writes to out only once its own form has matched, so a failed attempt leaves
    // nothing behind for the next.
    if (parseSpin(typePart, out) || parseCheck(typePart, out) || parseCombo(typePart, out)) return out;
    return std::nullopt;
}

}  // namespace varnek
