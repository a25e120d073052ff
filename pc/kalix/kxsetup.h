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
//
// kalix.ini is never written in place: the new bytes go whole into
// KALIX.INN beside it, the old file is set aside as KALIX.INO, the new copy
// takes the name and the old one goes. A stop or a full disk on the way
// leaves the last whole configuration: under its name, or, after a stop
// between the renames, as KALIX.INO, which the next run (and the
// installer's start) puts back under the name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/kalix/kxbundle.h"
#include "pc/kalix/kxini.h"

namespace pc {

constexpr int64_t kKxSetupWaitNanos = 10'000'000'000;

int kalixSetupMain(int argc, const char* const* argv);

// The name of the new ('N') or old ('O') copy of a configuration path
// ("C:\\GAMES\\kalix.ini" -> "C:\\GAMES\\KALIX.INN").
std::string kxIniCopyName(const std::string& iniPath, char which);
// Writes the bytes as the configuration the way above: true when the new
// file is in place; false with the old one kept.
bool kxWriteIniAside(const std::string& iniPath, const std::vector<uint8_t>& bytes);
// A run stopped between its renames: the old copy back under the name when
// no file has it.
void kxFinishIniSwap(const std::string& iniPath);

// The configuration the program writes for a bundle (the file's bytes and
// what kxReadBundle read of them): an entry for every driver, the first
// music driver first, and the first digital driver second when `digital`.
// False when the bundle holds no music driver.
bool kxIniForBundle(const std::vector<uint8_t>& file, const KxBundleInfo& bundle, bool digital, KxIni& out);

}  // namespace pc
