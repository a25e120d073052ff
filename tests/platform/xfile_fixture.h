// Host folders as the drives of a stand-in PC, for the tests of the file
// modules (XFILE, XRES, XFILEDIR, XSTREAM) in both builds: C: a hard disk
// and D: a CD, each on a temporary folder of its own that goes away with the
// record.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"

namespace xfiletest {

namespace fs = std::filesystem;

struct Drives {
    fs::path root;

    // The folders root/c and root/d, named after the running test.
    Drives()
        : root(fs::temp_directory_path() / ("xfile_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(root);
        fs::create_directories(root / "c");
        fs::create_directories(root / "d");
    }
    ~Drives() { fs::remove_all(root); }
    Drives(const Drives&) = delete;
    Drives& operator=(const Drives&) = delete;

    // C: on `c` (root/c when empty), D: on root/d.
    void Mount(pc::Machine& machine, const fs::path& c = {}) const {
        machine.dos().mount('C', (c.empty() ? root / "c" : c).string(), pc::DriveKind::HardDisk);
        machine.dos().mount('D', (root / "d").string(), pc::DriveKind::Cd);
    }

    // A host file below root ("c/GAME/A.DAT"), its folders made.
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) const {
        fs::create_directories((root / path).parent_path());
        std::ofstream out(root / path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// Runs `body` as the program: true when it ran to its end (no check or
// exit ended it).
inline bool RunsToEnd(pc::Machine& machine, const std::function<void()>& body) {
    constexpr int kEnd = 123;
    return machine.run([&] {
        body();
        return kEnd;
    }) == kEnd;
}

}  // namespace xfiletest
