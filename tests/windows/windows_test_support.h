// Helpers of the tests that run as Windows programs under Wine: the test program's folder, a
// temporary folder, copying the built libraries and running a program with its output.
#pragma once

#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/module_path.h"

namespace varnek::test {

// The folder of this test program, with a trailing backslash; the build puts Pellix32.dll and
// the stand-in host here and the adapter and engine library in its engines\ folder.
inline std::string programFolder() {
    static const int marker = 0;
    const std::string self = platform::modulePathOf(&marker);
    return self.substr(0, self.find_last_of('\\') + 1);
}

inline std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A fresh folder in the system's temporary folder, removed with its files afterwards.
class WindowsTempFolder {
public:
    WindowsTempFolder() {
        char temp[MAX_PATH + 1];
        GetTempPathA(MAX_PATH, temp);
        static int counter = 0;
        path_ = std::string(temp) + "varnek-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter);
        std::filesystem::create_directories(path_);
    }
    ~WindowsTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WindowsTempFolder(const WindowsTempFolder&) = delete;
    WindowsTempFolder& operator=(const WindowsTempFolder&) = delete;

    // The folder with a trailing backslash.
    std::string path() const { return path_ + "\\"; }
    std::string file(const std::string& name) const { return path() + name; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }

private:
    std::string path_;
};

// Copies the built engine library and adapter into folder (created when missing).
inline void copyEngineFiles(const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (const char* name : {"Varnek.dll", "Varnek.eng"})
        std::filesystem::copy_file(programFolder() + "engines\\" + name, folder + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Runs a command line and collects what the program writes until it ends.
inline ProgramRun runProgram(const std::string& commandLine) {
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                        &process);
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.exitCode = static_cast<int>(code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    return run;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace varnek::test
