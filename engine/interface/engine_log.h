// The engine's log file: "merovant.NNN" in the engine folder, the first free number, written
// line by line and flushed after every write.
#pragma once

#include <cstdio>
#include <string>

namespace varnek {

class EngineLog {
public:
    EngineLog() = default;
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;
    ~EngineLog() { close(); }

    // Creates the first merovant.NNN in `folder` (which ends with a path separator) that does
    // not exist yet. A folder text too long for the name buffer, or a file that cannot be
    // created, leaves the engine without log; the reason goes to the error stream.
    bool open(const char* folder);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // Writes the text as it stands (the caller supplies the line feed) and flushes.
    void write(const char* text);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

// The log file name is composed in a buffer of this many characters.
inline constexpr int LOG_NAME_BUFFER = 152;

}  // namespace varnek
