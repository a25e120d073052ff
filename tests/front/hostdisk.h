// For tests that put files on the stand-in PC's drives: a file written into
// a host folder (its folders made first), and a quiet machine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/machine.h"

inline void PutHostFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

inline pc::MachineConfig QuietMachine() {
    pc::MachineConfig config;
    config.echoStdout = false;
    return config;
}
