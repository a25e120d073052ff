// Demo data written once per test process: the first case that asks for a
// set of files has the demo writers write it into a folder kept until the
// process ends, and every case copies that folder's files into its own tree.
// The writers are the slow part of setting up a flight; the files are the
// same on every run, so a copy is what a fresh write would give.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tools/lib/demo.h"

namespace demo_cache {

namespace detail {

struct Folders {
    std::map<std::string, std::filesystem::path> made;
    ~Folders() {
        for (const auto& [kind, folder] : made) {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }
};

inline Folders& Made() {
    static Folders folders;
    return folders;
}

}  // namespace detail

// Puts the files that `write` writes into an empty demo tree into `tree`
// (over what it holds), under the name `kind` for this process. The drive
// roots of `tree` must exist (tools::DemoTreeCreate makes them).
inline void Write(const std::string& kind, tools::DemoTree& tree, const std::function<void(tools::DemoTree&)>& write) {
    namespace fs = std::filesystem;
    std::map<std::string, fs::path>& made = detail::Made().made;
    auto found = made.find(kind);
    if (found == made.end()) {
        const fs::path folder = fs::temp_directory_path() / ("orvik-demo-" + kind + "-" + std::to_string(getpid()));
        tools::DemoTree fresh = tools::DemoTreeCreate(folder);
        write(fresh);
        found = made.emplace(kind, folder).first;
    }
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(found->second / "c", tree.c, options);
    fs::copy(found->second / "d", tree.d, options);
}

// The whole data set as mkdemo writes it (without the films).
inline void Build(tools::DemoTree& tree) {
    Write("all", tree, [](tools::DemoTree& t) { tools::DemoBuild(t); });
}

// The whole data set with the demo films. The films are flown on a machine
// of their own: the first call in a process must come while no other
// machine is alive.
inline void BuildWithFilms(tools::DemoTree& tree) {
    Write("films", tree, [](tools::DemoTree& t) {
        Build(t);
        tools::DemoWriteFilms(t);
    });
}

}  // namespace demo_cache
