// A display that nobody serves, for the runs that must find no window.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

// ":N" for a display number with neither an X server's lock file nor its
// socket, far above the numbers Xvfb -displayfd takes.
inline std::string UnservedDisplay() {
    for (int n = 4000 + getpid() % 1000;; ++n) {
        const std::string number = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X" + number + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + number))
            return ":" + number;
    }
}
