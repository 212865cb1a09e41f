// Runs the project's programs as a user would (a tool, the host, the UCI program), for tests of
// their output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace varnek::test {

struct ToolRun {
    int exitCode;
    std::string output;  // stdout and stderr together
};

// Runs a shell command line and collects what it writes; the exit code is -1 when it did not
// exit by itself.
inline ToolRun runCommand(const std::string& command) {
    ToolRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// `tool` is the executable's name in the build's tool folder; `arguments` go to the shell as written.
inline ToolRun runTool(const std::string& tool, const std::string& arguments) {
    return runCommand(std::string(VARNEK_TOOLS_DIR) + "/" + tool + " " + arguments + " 2>&1");
}

}  // namespace varnek::test
