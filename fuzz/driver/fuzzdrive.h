// A stand-in PC for a fuzz target, with drive C: on a host folder of its own
// that lives as long as the machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "pc/dos.h"
#include "pc/machine.h"

struct FuzzDrive {
    std::filesystem::path root;
    pc::Machine machine;

    // name: the folder's prefix; callCostNanos: the virtual time a pc call
    // costs (raise it where the target waits for many retraces).
    explicit FuzzDrive(const std::string& name, int64_t callCostNanos = 1000)
        : root(std::filesystem::temp_directory_path() / ("fuzz_" + name + "_" + std::to_string(::getpid()))),
          machine([callCostNanos] {
              pc::MachineConfig config;
              config.echoStdout = false;
              config.callCostNanos = callCostNanos;
              return config;
          }()) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        machine.dos().mount('C', root.string(), pc::DriveKind::HardDisk);
    }
    ~FuzzDrive() { std::filesystem::remove_all(root); }
    FuzzDrive(const FuzzDrive&) = delete;
    FuzzDrive& operator=(const FuzzDrive&) = delete;
};
