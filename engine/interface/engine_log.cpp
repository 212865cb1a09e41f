/*
 * Finds the first free numbered log name, creates that file and writes to it; without an open
 * file, writes are dropped quietly.
 */
#include "engine/interface/engine_log.h"

#include <cstdarg>

namespace varnek {

namespace {
constexpr int MAX_LOG_NUMBER = 100000;  // give up rather than probe names for ever
}

bool EngineLog::open(const char* folder) {
    close();
    if (!folder) folder = "";
    char name[LOG_NAME_BUFFER];
    for (int number = 0; number < MAX_LOG_NUMBER; ++number) {
        // snprintf answers the length the full name needs, so LOG_NAME_BUFFER or more means it was
        // cut. Number 7 gives merovant.007.
        int length = std::snprintf(name, sizeof name, "%smerovant.%.3d", folder, number);
        if (length < 0 || length >= LOG_NAME_BUFFER) {
            std::fprintf(stderr, "Varnek: engine folder name too long for the log file; running without log\n");
            return false;
        }
        // Opening for reading tests whether the name is taken; going straight to mode "w" would
        // empty an existing log.
        if (std::FILE* existing = std::fopen(name, "r")) {
            std::fclose(existing);
            continue;
        }
        file_ = std::fopen(name, "w");
        if (!file_) {
            std::fprintf(stderr, "Varnek: cannot create the log file %s; running without log\n", name);
            return false;
        }
        path_ = name;
        return true;
    }
    std::fprintf(stderr, "Varnek: no free log file name in %s; running without log\n", folder);
    return false;
}

void EngineLog::close() {
    if (file_) std::fclose(file_);
    // The null pointer makes a second close, as from the destructor, do nothing.
    file_ = nullptr;
}

void EngineLog::write(const char* text) {
    if (!file_) return;
    std::fputs(text, file_);
    std::fflush(file_);
}

void EngineLog::printf(const char* format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fflush(file_);
}

}  // namespace varnek
