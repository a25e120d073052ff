// A stand-in PC made ready for a program run by a test: the program's
// current drive and directory, and the timed events of a script (from
// power-on or from the machine's present moment).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/script.h"

namespace machinescript {

// The current drive and directory of the next program: a DOS path such as
// "C:\QENDEMO". True when the directory was entered.
inline bool EnterDirectory(pc::Machine& machine, const std::string& path) {
    return machine.run([&] {
        unsigned drives = 0;
        pc::dosSetDrive(static_cast<unsigned>(path[0] - 'A' + 1), &drives);
        return pc::chdir(path.c_str());
    }) == 0;
}

// The script's events for the machine; false, with a test failure that
// names the fault, when the text does not parse.
inline bool SetScript(pc::Machine& machine, const std::string& text) {
    pc::Script script;
    std::string error;
    if (!pc::parseScript(text, script, error)) {
        ADD_FAILURE() << "script: " << error;
        return false;
    }
    machine.setScript(script);
    return true;
}

// Script events at times from the machine's present moment, in
// milliseconds.
inline void ScriptFromNow(pc::Machine& machine, const std::vector<std::pair<int, std::string>>& events) {
    std::string text;
    const int64_t now = machine.now();
    for (const auto& [ms, command] : events) text += std::to_string(now + ms * 1'000'000LL) + "ns " + command + "\n";
    SetScript(machine, text);
}

}  // namespace machinescript
