// The options the front end offers: its own (Hash, Clear Hash, MultiPV, Ponder, Move Overhead,
// LogFile, TablebasePath, TablebaseCacheKB) and the
// engine's, read from the engine's option lines with the shared option-line parser. Values are
// kept as text; setting one checks it against the option's type and range.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace varnek::uci {

inline constexpr const char* HASH_OPTION = "Hash";
inline constexpr const char* CLEAR_HASH_OPTION = "Clear Hash";
inline constexpr const char* MULTIPV_OPTION = "MultiPV";
inline constexpr const char* PONDER_OPTION = "Ponder";
inline constexpr const char* MOVE_OVERHEAD_OPTION = "Move Overhead";
inline constexpr const char* LOG_FILE_OPTION = "LogFile";
inline constexpr const char* TABLEBASE_PATH_OPTION = "TablebasePath";
inline constexpr const char* TABLEBASE_CACHE_OPTION = "TablebaseCacheKB";

inline constexpr int DEFAULT_HASH_MB = 64;
inline constexpr int MAX_HASH_MB = 2047;  // the engine takes the size in kilobytes as a 32-bit number
inline constexpr int MAX_LINES = 128;     // the engine's root move list holds this many moves
inline constexpr int MIN_TABLEBASE_CACHE_KB = 1024;  // the probing code's cache floor
inline constexpr int MAX_TABLEBASE_CACHE_KB = 1048576;
inline constexpr int DEFAULT_TABLEBASE_CACHE_KB = 4096;
inline constexpr size_t MAX_STRING_OPTION = 1024;  // longest text a string option takes
// The UCI way of writing an empty string option.
inline constexpr const char* EMPTY_STRING_VALUE = "<empty>";

struct UciOption {
    enum Type { CHECK, SPIN, COMBO, BUTTON, STRING } type = SPIN;
    std::string name;
    int minimum = 0, maximum = 0;       // spin
    std::string defaultValue;           // check "true"/"false", spin a number, combo a choice, string a text
    std::vector<std::string> choices;   // combo
    std::string value;                  // the current value, in the same form as the default
    bool engineOption = false;          // handed to the engine with VarnekSetParam
    bool unsent = false;                // an engine option whose value the engine has not had yet
};

class OptionTable {
public:
    // The front end's own options, with the hash size the table starts with.
    explicit OptionTable(int hashMegabytes = DEFAULT_HASH_MB);

    // Appends the options of the engine's list (ended by an empty text); lines the grammar
    // does not know and names the front end already uses are skipped.
    void addEngineOptions(const char* const* list);

    // The "option name ..." lines of the "uci" answer.
    std::vector<std::string> declarations() const;

    // The option of that name (UCI names are compared without regard to case), or nullptr.
    UciOption* find(const std::string& name);
    const UciOption* find(const std::string& name) const;

    // Takes the value (none for a button); answers why it was refused, or an empty text.
    std::string set(UciOption& option, const std::optional<std::string>& value);

    int number(const char* name) const;
    bool flag(const char* name) const;
    std::string text(const char* name) const;

    // Marks every engine option that differs from its default as unsent (after the engine was
    // started anew).
    void markEngineOptionsUnsent();
    std::vector<UciOption>& all() { return options_; }

private:
    std::vector<UciOption> options_;
};

std::string declaration(const UciOption& option);

}  // namespace varnek::uci
