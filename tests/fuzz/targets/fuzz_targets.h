// The fuzz targets: one function per kind of input that reaches the engine and its front ends
// from outside. Each takes the raw bytes of one input, drives the product code with them and
// checks what it can check; a broken check goes to the fault handler. The libFuzzer programs
// (tests/fuzz/entry/) call them, and the replay test runs every stored input through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnek::fuzz {

// Position texts and move texts through the engine's intake, checked against the reference.
int positionTexts(const uint8_t* data, size_t size);
// UCI command lines through the front end's parser and a session on the linked engine.
int uciCommands(const uint8_t* data, size_t size);
// Option lines through the shared grammar, the UCI option table and the adapter's records.
int optionLines(const uint8_t* data, size_t size);
// Search requests of the host through the adapter's protocol entries.
int hostRecords(const uint8_t* data, size_t size);
// Table files through the tablebase probing code.
int tablebaseFiles(const uint8_t* data, size_t size);
// Ini files through the platform's ini reader.
int iniTexts(const uint8_t* data, size_t size);

struct Target {
    const char* name;  // also the folder name of its corpus and regressions
    int (*run)(const uint8_t* data, size_t size);
};
inline constexpr Target TARGETS[] = {
    {"position_texts", positionTexts}, {"uci_commands", uciCommands},       {"option_lines", optionLines},
    {"host_records", hostRecords},     {"tablebase_files", tablebaseFiles}, {"ini_texts", iniTexts},
};

// Where a broken check goes: by default a message on the error stream and abort(), which the
// fuzzer records as a crash with its input. The replay test installs its own handler.
using FaultHandler = void (*)(const char* target, const std::string& fault);
void setFaultHandler(FaultHandler handler);

}  // namespace varnek::fuzz
