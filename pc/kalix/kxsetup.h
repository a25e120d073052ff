// The engine's set-up program, KALIX.EXE run as a program: the installer
// starts it as
//     kalix.exe  .;INSTALLDIR  kalix.exe  INSTALLDIR\kalix.ini
// (search path, bundle name, configuration path). It finds the bundle along
// the search path, takes the first music driver and the first digital
// driver in it, asks one question (digital sound effects and speech: Enter,
// Y, or no key for 10 s: yes; N: music only, and the second driver's name
// stays empty), writes kalix.ini with an entry for every driver of the
// bundle and ends with 0. Without a bundle or a music driver, or when the
// file cannot be written, it ends with 1. The host registers it with the
// machine as the program "kalix".
#pragma once

#include <cstdint>

namespace pc {

constexpr int64_t kKxSetupWaitNanos = 10'000'000'000;

int kalixSetupMain(int argc, const char* const* argv);

}  // namespace pc
