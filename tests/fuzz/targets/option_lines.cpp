// Option lines, as the engine lists them, through the shared grammar, the UCI front end's option
// table and the adapter's option records; then values for them as the GUI sets them (setoption
// lines) and as the host hands them back (its copies of the records, filled from the input).
//
// Input: lines; "setoption ..." lines are the GUI's commands, the others the engine's list.
// Checked: what the grammar reads keeps its limits; a value the UCI table took fits its
// option's type and range; the adapter's records describe their own names and choice buffers,
// before and after the host's values were taken.
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/host/engine_options.h"
#include "adapter/host/option_lines.h"
#include "tests/fuzz/targets/fuzz_support.h"
#include "tests/fuzz/targets/fuzz_targets.h"
#include "uci/uci_command.h"
#include "uci/uci_options.h"

namespace varnek::fuzz {
namespace {

using adapter::OptionListHeader;
using adapter::OptionRecord;

constexpr const char* TARGET = "option_lines";
constexpr size_t MAX_LINES = 200;

std::string checkGrammar(const std::string& line) {
    const std::optional<OptionLine> o = parseOptionLine(line);
    if (!o) return "";
    if (o->choices.size() > MAX_COMBO_CHOICES) return "more choices than the grammar keeps";
    if (o->type == OptionLine::CHECK && (o->minimum != 0 || o->maximum != 1 || o->defaultValue < 0 || o->defaultValue > 1))
        return "check option outside 0..1";
    const int chosen = o->defaultChoice();
    if (chosen < 0 || (chosen > 0 && chosen >= static_cast<int>(o->choices.size()))) return "default choice outside";
    return "";
}

// The option's value against its type and range.
std::string checkUciValue(const uci::UciOption& option) {
    switch (option.type) {
        case uci::UciOption::SPIN: {
            int number = 0;
            const char* end = option.value.data() + option.value.size();
            const auto [stop, error] = std::from_chars(option.value.data(), end, number);
            if (error != std::errc() || stop != end) return "spin value is not a number: " + option.value;
            if (number < option.minimum || number > option.maximum) return "spin value outside its range";
            return "";
        }
        case uci::UciOption::CHECK:
            return option.value == "true" || option.value == "false" ? "" : "check value " + option.value;
        case uci::UciOption::COMBO:
            for (const std::string& choice : option.choices)
                if (choice == option.value) return "";
            return "combo value is none of its choices";
        case uci::UciOption::STRING:
            return option.value.size() <= uci::MAX_STRING_OPTION ? "" : "string value too long";
        case uci::UciOption::BUTTON:
            return "";
    }
    return "";
}

std::string runUciTable(const std::vector<const char*>& list, const std::vector<std::string>& commands) {
    uci::OptionTable table;
    table.addEngineOptions(list.data());
    for (const std::string& line : table.declarations())
        if (line.rfind("option name ", 0) != 0) return "declaration " + line;
    for (const std::string& line : commands) {
        std::string error;
        const std::optional<uci::SetOptionCommand> command = uci::parseSetOption(uci::splitWords(line), error);
        if (!command) continue;
        uci::UciOption* option = table.find(command->name);
        if (!option || !table.set(*option, command->value).empty()) continue;
        if (std::string fault = checkUciValue(*option); !fault.empty()) return option->name + ": " + fault;
    }
    return "";
}

// Reads the input's bytes over and over, for the host's values.
class ByteSource {
public:
    ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t next() { return size_ ? data_[at_++ % size_] : 0; }
    int32_t word() { return static_cast<int32_t>(next() | next() << 8 | next() << 16 | uint32_t{next()} << 24); }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

std::string checkRecords(const adapter::OptionTable& table) {
    for (int i = 0; i < table.count(); ++i) {
        const OptionRecord& r = table.record(i);
        if (r.size != static_cast<int32_t>(sizeof(OptionRecord))) return "record size";
        if (r.nameLength < 0 || static_cast<size_t>(r.nameLength) > adapter::MAX_OPTION_TEXT ||
            std::strlen(r.name) != static_cast<size_t>(r.nameLength))
            return "name length of record " + std::to_string(i);
        if (r.type != adapter::OPTION_COMBO) continue;
        const auto* buffer = reinterpret_cast<const uint8_t*>(r.currentValue);
        size_t length = 2;
        for (int k = 0; k < buffer[0]; ++k) {
            if (buffer[length] > adapter::MAX_OPTION_TEXT) return "choice text too long";
            length += 1 + buffer[length];
        }
        if (length + 1 != static_cast<size_t>(r.dataSize) || buffer[length] != 0) return "choice buffer size";
        if (buffer[1] >= buffer[0] && !(buffer[0] == 0 && buffer[1] == 0)) return "selected choice outside";
    }
    return "";
}

// What the adapter sends the engine: texts no longer than the records hold.
bool longValueSent = false;
void takeParam(const char*, const char* value) {
    if (std::strlen(value) > adapter::MAX_OPTION_TEXT) longValueSent = true;
}

// The host's copies of the records, with values, sizes and types taken from the input.
std::string runAdapterRecords(const std::vector<const char*>& list, ByteSource& bytes) {
    adapter::OptionTable table;
    table.read(list.data());
    if (std::string fault = checkRecords(table); !fault.empty()) return fault;
    const OptionListHeader* ours = table.header(nullptr);
    std::vector<OptionRecord> records(ours->records, ours->records + ours->count);
    std::vector<std::vector<uint8_t>> choices(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        OptionRecord& r = records[i];
        const uint8_t shape = bytes.next();
        if (shape & 1) r.size = static_cast<int32_t>(bytes.next());
        if (shape & 2) r.type = bytes.next() & 7;
        if (r.type == adapter::OPTION_COMBO) {
            choices[i].resize(bytes.next() % 4);
            for (uint8_t& b : choices[i]) b = bytes.next();
            r.dataSize = static_cast<int32_t>(choices[i].size());
            r.currentValue = reinterpret_cast<intptr_t>(choices[i].empty() ? nullptr : choices[i].data());
        } else {
            r.currentValue = bytes.word();
        }
    }
    OptionListHeader host = *ours;
    host.count = static_cast<int32_t>(bytes.next() % (records.size() + 2));
    host.records = records.empty() ? nullptr : records.data();
    table.takeHostValues(&host);
    if (std::string fault = checkRecords(table); !fault.empty()) return "after the host's values: " + fault;
    longValueSent = false;
    table.sendChanged(takeParam);
    return longValueSent ? "a value longer than an option text was sent" : "";
}

}  // namespace

int optionLines(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = inputLines(data, size, MAX_LINES);
    std::vector<std::string> commands;
    std::vector<const char*> list;
    for (const std::string& line : lines) {
        if (std::string fault = checkGrammar(line); !fault.empty()) return reportFault(TARGET, fault + ": " + line);
        if (line.rfind("setoption", 0) == 0) commands.push_back(line);
        else if (!line.empty() && line[0]) list.push_back(line.c_str());
    }
    list.push_back("");  // the list's end
    if (std::string fault = runUciTable(list, commands); !fault.empty()) return reportFault(TARGET, fault);
    ByteSource bytes(data, size);
    if (std::string fault = runAdapterRecords(list, bytes); !fault.empty()) return reportFault(TARGET, fault);
    return 0;
}

}  // namespace varnek::fuzz
