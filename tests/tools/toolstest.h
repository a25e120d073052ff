// Helpers of the data tools' tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// `bytes` with `with` written over it from `at`, longer when it runs past the end.
inline std::vector<uint8_t> Edited(std::vector<uint8_t> bytes, size_t at, const std::vector<uint8_t>& with) {
    if (at + with.size() > bytes.size()) {
        bytes.resize(at + with.size());
    }
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<long>(at));
    return bytes;
}

// A row of a table of malformed inputs: what was done to the bytes, the
// bytes, and words the rejection's message must hold.
struct Malformed {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
};

// A fresh host folder for one test, removed again at its end.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("orvik-tools-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};
