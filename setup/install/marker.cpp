#include "setup/install/marker.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "pc/pc.h"

namespace {

constexpr unsigned kFirstHardDisk = 2;  // C:, counted from 0

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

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

// The first line of the first such file, without its line end.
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
}

// The folder holds a pilot file.
bool HoldsPilotFile(const char* folder) {
    const size_t length = std::strlen(folder);
    const std::string pattern =
        std::string(folder) + (length > 0 && folder[length - 1] == '\\' ? "" : "\\") + kPilotFilePattern;
    pc::FindData find{};
    const bool found = pc::dosFindFirst(pattern.c_str(), pc::A_NORMAL, &find) == 0;
    pc::dosFindClose(&find);
    return found;
}

}  // namespace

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
    if (IsLetter(path[0]) && path[1] == ':' && path[2] == '\\' && path[3] != 0) return;
    std::snprintf(path, kMarkerLineSize, "%s", kDefaultInstallPath);
}
