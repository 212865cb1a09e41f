/*
 * Keeps the engine's options as flat records that a host can read, and carries changed values back
 * to the engine. read() parses the engine's lines into records whose pointers lead into storage_;
 * header() shows them to the host; takeHostValues() compares the host's copies with ours and marks
 * the differences; sendChanged() passes the marked ones on as text. A combo value is a pointer to
 * a byte buffer, which choiceBuffer() writes and choiceTexts() reads.
 */
#include "adapter/host/engine_options.h"

#include "adapter/host/option_lines.h"

namespace varnek::adapter {
namespace {

// Layout: number of choices, index of the selected one, each text behind its length byte, then a
// closing 0. Choices "A" and "Bc" with the second as default give 2, 1, 1, 'A', 2, 'B', 'c', 0.
// Cutting texts to 63 characters keeps each length within its byte.
std::vector<uint8_t> choiceBuffer(const OptionLine& option) {
    std::vector<uint8_t> buffer{static_cast<uint8_t>(option.choices.size()),
                                static_cast<uint8_t>(option.defaultChoice())};
    for (const std::string& choice : option.choices) {
        const std::string text = choice.substr(0, MAX_OPTION_TEXT);
        buffer.push_back(static_cast<uint8_t>(text.size()));
        buffer.insert(buffer.end(), text.begin(), text.end());
    }
    buffer.push_back(0);
    return buffer;
}

}  // namespace

std::vector<std::string> choiceTexts(const uint8_t* buffer) {
    std::vector<std::string> texts;
    // Skips the count and the selection. The buffer carries no total size here, so its count and
    // length bytes have to be right.
    const uint8_t* at = buffer + 2;
    for (int i = 0; i < buffer[0]; ++i) {
        texts.emplace_back(reinterpret_cast<const char*>(at + 1), at[0]);
        at += 1 + at[0];
    }
    return texts;
}

void OptionTable::read(const char* const* lines) {
    clear();
    for (int i = 0; lines && lines[i] && lines[i][0]; ++i) {
        const std::optional<OptionLine> option = parseOptionLine(lines[i]);
        // A line that cannot be parsed takes no slot, so record numbers may differ from line
        // numbers.
        if (!option) continue;
        if (count_ == MAX_OPTIONS) break;
        OptionRecord& r = records_[count_];
        Storage& s = storage_[count_];
        s.name = option->name.substr(0, MAX_OPTION_TEXT);
        r = OptionRecord{};
        r.size = sizeof(OptionRecord);
        r.nameLength = static_cast<int32_t>(s.name.size());
        // Points into storage_, so the name has to be assigned first and left unchanged while the
        // record is in use. Such pointers are also why the table cannot be copied.
        r.name = s.name.c_str();
        switch (option->type) {
            case OptionLine::SPIN:
            case OptionLine::CHECK:
                r.type = option->type == OptionLine::SPIN ? OPTION_SPIN : OPTION_CHECK;
                r.dataSize = 4;
                r.defaultValue = r.currentValue = option->defaultValue;
                r.minimum = option->type == OptionLine::SPIN ? option->minimum : 0;
                r.maximum = option->type == OptionLine::SPIN ? option->maximum : 1;
                break;
            case OptionLine::COMBO: {
                r.type = OPTION_COMBO;
                const std::vector<uint8_t> buffer = choiceBuffer(*option);
                r.dataSize = static_cast<int32_t>(buffer.size());
                // Four separate copies of one buffer, so that a new selection in the current value
                // leaves the default untouched.
                intptr_t* words[4] = {&r.defaultValue, &r.currentValue, &r.minimum, &r.maximum};
                for (int k = 0; k < 4; ++k) {
                    s.choices[k] = buffer;
                    *words[k] = reinterpret_cast<intptr_t>(s.choices[k].data());
                }
                break;
            }
        }
        ++count_;
    }
    for (bool& flag : changed_) flag = false;
    optionsChanged_ = false;
}

void OptionTable::clear() {
    for (int i = 0; i < count_; ++i) storage_[i] = Storage{};
    count_ = 0;
    optionsChanged_ = false;
}

OptionListHeader* OptionTable::header(const MainLineRecord* mainLine) {
    header_.size = sizeof(OptionListHeader);
    header_.zero = 0;
    if (mainLine) {
        // The words cross over: wordB goes to word 8 and wordA to word 16. Without a main-line
        // record they keep their earlier values.
        header_.mainLineWord8 = mainLine->head.wordB;
        header_.mainLineWord12 = mainLine->head.word12;
        header_.mainLineWord16 = mainLine->head.wordA;
    }
    header_.count = count_;
    // These are the table's own records, not copies. takeHostValues() finds changes by comparing,
    // so values edited in place here would go unnoticed.
    header_.records = records_;
    return &header_;
}

int32_t OptionTable::takeHostValues(const OptionListHeader* host) {
    for (bool& flag : changed_) flag = false;
    if (!host || count_ == 0) return 0;
    // The host's header and records are read only as far as their size words reach.
    if (host->size < static_cast<int32_t>(sizeof(OptionListHeader)) || !host->records || host->count < 0) return 0;
    // Options are matched by position; surplus records on either side are left out.
    const int common = host->count < count_ ? host->count : count_;
    for (int i = 0; i < common; ++i) {
        const OptionRecord& theirs = host->records[i];
        OptionRecord& ours = records_[i];
        if (theirs.size < static_cast<int32_t>(sizeof(OptionRecord)) || theirs.type != ours.type) continue;
        ours.hostWord = theirs.hostWord;
        if (ours.type == OPTION_COMBO) {
            const auto* theirChoices = reinterpret_cast<const uint8_t*>(theirs.currentValue);
            auto* ourChoices = reinterpret_cast<uint8_t*>(ours.currentValue);
            // A selection outside our choices is not taken.
            if (!theirChoices || theirs.dataSize < 2 || theirChoices[1] >= ourChoices[0]) continue;
            if (theirChoices[1] == ourChoices[1]) continue;
            // Only the selection byte is taken over; the buffer and its texts stay ours. With
            // three choices, index 2 is accepted and 3 was refused above.
            ourChoices[1] = theirChoices[1];
        } else {
            if (theirs.currentValue == ours.currentValue) continue;
            // A number outside the option's range is not taken.
            if (ours.type == OPTION_SPIN && (theirs.currentValue < ours.minimum || theirs.currentValue > ours.maximum))
                continue;
            ours.currentValue = static_cast<int32_t>(theirs.currentValue);
        }
        changed_[i] = true;
        optionsChanged_ = true;
    }
    // The number of options, even when no value changed.
    return count_;
}

std::string OptionTable::valueText(int i) const {
    const OptionRecord& r = records_[i];
    switch (r.type) {
        case OPTION_CHECK: return r.currentValue ? "true" : "false";
        case OPTION_SPIN: return std::to_string(r.currentValue);
        default: {
            const auto* buffer = reinterpret_cast<const uint8_t*>(r.currentValue);
            const std::vector<std::string> texts = choiceTexts(buffer);
            return buffer[1] < texts.size() ? texts[buffer[1]].substr(0, MAX_OPTION_TEXT) : std::string();
        }
    }
}

void OptionTable::sendChanged(void (*setParam)(const char*, const char*)) {
    // Without a setParam the changes stay marked and nothing is sent.
    if (!optionsChanged_ || !setParam) return;
    // The value text is a temporary that lives only until setParam returns.
    for (int i = 0; i < count_; ++i)
        if (changed_[i]) setParam(records_[i].name, valueText(i).c_str());
    // Lowering this one flag is enough to make the next call do nothing; the single marks remain
    // until the options are read or taken over again.
    optionsChanged_ = false;
}

}  // namespace varnek::adapter
