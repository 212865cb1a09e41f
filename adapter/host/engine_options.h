// The engine's options as the host shows them: records built once from the engine's option
// lines, values taken over from the host's copies, and changed values handed to the engine
// as texts before the next search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adapter/host/host_records.h"

namespace varnek::adapter {

inline constexpr int MAX_OPTIONS = 127;
inline constexpr size_t MAX_OPTION_TEXT = 63;  // name and choice texts are cut to this length

class OptionTable {
public:
    OptionTable() = default;
    OptionTable(const OptionTable&) = delete;
    OptionTable& operator=(const OptionTable&) = delete;

    // ReadEngineOptions: the records of the lines of a list ended by an empty text (or null).
    void read(const char* const* lines);
    // FreeOptions.
    void clear();
    int count() const { return count_; }
    const OptionRecord& record(int i) const { return records_[i]; }
    bool changed(int i) const { return changed_[i]; }
    bool anyChanged() const { return optionsChanged_; }

    // The header Eng13 answers; the main-line record's words are copied when there is one.
    OptionListHeader* header(const MainLineRecord* mainLine);
    // Eng14: takes over the values of the host's records; answers the number of options, or 0
    // when the host's header or records are missing or too short.
    int32_t takeHostValues(const OptionListHeader* host);
    // SendChangedOptions: every changed value to setParam as text; nothing when none changed.
    void sendChanged(void (*setParam)(const char* name, const char* value));
    // The value of record i as the engine reads it ("true", "120", a choice's text).
    std::string valueText(int i) const;

private:
    struct Storage {
        std::string name;
        std::vector<uint8_t> choices[4];  // default, current, minimum, maximum (combo)
    };
    OptionRecord records_[MAX_OPTIONS]{};
    Storage storage_[MAX_OPTIONS];
    bool changed_[MAX_OPTIONS]{};
    int count_ = 0;
    bool optionsChanged_ = false;
    OptionListHeader header_{};
};

// The choice texts of a choice buffer, in order.
std::vector<std::string> choiceTexts(const uint8_t* buffer);

}  // namespace varnek::adapter
