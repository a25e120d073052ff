// flyrun (or another host command) run as a whole program by the scenario
// tests: its exit code and everything it printed, and the value of one of
// its "label value" lines.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace scenario {

struct ProgramRun {
    int code = -1;
    std::string output;
};

// A host command run through the shell as it stands: its exit code and its
// standard output.
inline ProgramRun RunShell(const std::string& command) {
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A host command run through the shell, its standard error with its output.
inline ProgramRun RunCommand(const std::string& shellCommand) { return RunShell(shellCommand + " 2>&1"); }

// A development program of tools/ with its DOS and host arguments.
inline ProgramRun RunTool(const std::string& tool, const std::string& arguments) {
    return RunCommand(std::string(ORVIK_BINARY_DIR) + "/tools/" + tool + " " + arguments);
}

inline ProgramRun RunFlyrun(const std::string& arguments) { return RunTool("flyrun", arguments); }

// The rest of the first line that starts with `label` (a label ends in a
// space); "" when no line does.
inline std::string OutputValue(const std::string& output, const std::string& label) {
    size_t at = 0;
    while (at < output.size()) {
        const size_t end = output.find('\n', at);
        const size_t stop = end == std::string::npos ? output.size() : end;
        if (output.compare(at, label.size(), label) == 0) return output.substr(at + label.size(), stop - at - label.size());
        at = stop + 1;
    }
    return "";
}

}  // namespace scenario
