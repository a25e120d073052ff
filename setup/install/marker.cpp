#include "setup/install/marker.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/flight/pilot.h"
#include "pc/pc.h"
#include "setup/install/install.h"

namespace {

constexpr unsigned kFirstHardDisk = 2;  // C:, counted from 0

// The longest name and extension.
constexpr size_t kLongestStem = 8;
constexpr size_t kLongestExtension = 3;

// One directory name: a stem of 1 to 8 name characters, then at most one
// "." and an extension of up to 3.
bool IsDirectoryName(const std::string& name) {
    const size_t dot = name.find('.');
    const std::string stem = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (stem.empty() || stem.size() > kLongestStem || extension.size() > kLongestExtension) return false;
    if (dot != std::string::npos && extension.empty()) return false;
    for (const std::string* part : {&stem, &extension})
        for (char c : *part)
            if (!IsDosNameChar(c)) return false;
    return true;
}

// A marker file's path on a drive counted from 0 (2 is C:).
void MarkerPath(unsigned drive, const char* name, char* out, size_t size) {
    std::snprintf(out, size, "%c:\\%s", static_cast<char>('A' + drive), name);
}

// The first drive from C: on which the file is in the root with the
// attributes none or archive only: its lower-case letter, or 0.
char FindMarkerFile(const char* name) {
    unsigned current = 0, drives = 0;
    pc::dosGetDrive(&current);
    pc::dosSetDrive(current, &drives);
    for (unsigned drive = kFirstHardDisk; drive < drives; ++drive) {
        char path[16];
        MarkerPath(drive, name, path, sizeof path);
        unsigned attributes = 0;
        if (pc::dosGetFileAttr(path, &attributes) != 0) continue;
        if (attributes == pc::A_NORMAL || attributes == pc::A_ARCH) return static_cast<char>('a' + drive);
    }
    return 0;
}

// The drive is a CD drive (the CD extension says so).
bool IsCdDrive(char letter) {
    pc::Regs regs;
    regs.setAx(0x150B);
    regs.setCx(static_cast<uint16_t>(letter - 'A'));
    pc::int86(0x2F, regs);
    return regs.bx() == 0xADAD && regs.ax() != 0;
}

// The first line of the first such file, without its line end; empty when
// it is not a marker line or names a CD drive.
void ReadMarkerFile(const char* name, char* path) {
    path[0] = 0;
    const char drive = FindMarkerFile(name);
    if (drive == 0) return;
    char markerPath[16];
    MarkerPath(static_cast<unsigned>(drive - 'a'), name, markerPath, sizeof markerPath);
    pc::File* file = pc::fopen(markerPath, "r");
    if (file == nullptr) return;
    if (pc::fgets(path, kMarkerLineSize, file) == nullptr) path[0] = 0;
    pc::fclose(file);
    size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '\n') path[--length] = 0;
    if (length > 0 && path[length - 1] == '\r') path[--length] = 0;
    if (!IsMarkerLine(path) || IsCdDrive(path[0])) path[0] = 0;
}

// The folder holds a pilot file that reads as a pilot's records.
bool HoldsPilotFile(const char* folder) {
    const std::string pattern = std::string(folder) + "\\" + kPilotFilePattern;
    pc::FindData find{};
    bool found = false;
    for (unsigned r = pc::dosFindFirst(pattern.c_str(), pc::A_NORMAL, &find); r == 0 && !found;
         r = pc::dosFindNext(&find))
        found = ReadsAsPilotFile((std::string(folder) + "\\" + find.name).c_str());
    pc::dosFindClose(&find);
    return found;
}

}  // namespace

bool IsDosNameChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (static_cast<unsigned char>(c) >= 128) return true;
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool IsMarkerLine(const char* line) {
    if (line == nullptr) return false;
    const std::string text = line;
    if (text.size() <= 3 || text.size() > kLongestInstallPath) return false;
    if (text[0] < 'C' || text[0] > 'Z' || text[1] != ':' || text[2] != '\\') return false;
    size_t start = 3;
    while (start <= text.size()) {
        size_t end = text.find('\\', start);
        if (end == std::string::npos) end = text.size();
        if (!IsDirectoryName(text.substr(start, end - start))) return false;
        start = end + 1;
    }
    std::string root = text.substr(3);
    for (char& c : root) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return root != "QEN.CD";
}

char FindInstallMarker() { return FindMarkerFile(kInstallMarkerFile); }

void ReadInstallMarker(char* path) { ReadMarkerFile(kInstallMarkerFile, path); }

char FindPendingMarker() { return FindMarkerFile(kPendingMarkerFile); }

void ReadPendingMarker(char* path) { ReadMarkerFile(kPendingMarkerFile, path); }

int16_t IsDemoInstalled() {
    char path[kMarkerLineSize];
    ReadInstallMarker(path);
    if (path[0] == 0) return 0;
    unsigned attributes = 0;
    if (pc::dosGetFileAttr(path, &attributes) != 0 || (attributes & pc::A_SUBDIR) == 0) return 0;
    // The install writes the marker after its last file: a folder without
    // the pilot was never filled, or was emptied since.
    return HoldsPilotFile(path) ? 1 : 0;
}

void GetSuggestedInstallPath(char* path) {
    ReadInstallMarker(path);
    if (path[0] != 0) return;
    ReadPendingMarker(path);
    if (path[0] != 0) return;
    std::snprintf(path, kMarkerLineSize, "%s", kDefaultInstallPath);
}
