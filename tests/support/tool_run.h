// Runs one of the project's command-line tools as a user would, for tests of their output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace varnek::test {

struct ToolRun {
    int exitCode;
    std::string output;  // stdout and stderr together
};

// `tool` is the executable's name in the build's tool folder; `arguments` go to the shell as written.
inline ToolRun runTool(const std::string& tool, const std::string& arguments) {
    const std::string command = std::string(VARNEK_TOOLS_DIR) + "/" + tool + " " + arguments + " 2>&1";
    ToolRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace varnek::test
