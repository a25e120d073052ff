#include "setup/install/marker.h"

#include <cstdio>
#include <cstring>

#include "pc/pc.h"

namespace {

constexpr unsigned kFirstHardDisk = 2;  // C:, counted from 0

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The marker's path on a drive counted from 0 (2 is C:).
void MarkerPath(unsigned drive, char* out, size_t size) {
    std::snprintf(out, size, "%c:\\%s", static_cast<char>('A' + drive), kInstallMarkerFile);
}

}  // namespace

char FindInstallMarker() {
    unsigned current = 0, drives = 0;
    pc::dosGetDrive(&current);
    pc::dosSetDrive(current, &drives);
    for (unsigned drive = kFirstHardDisk; drive < drives; ++drive) {
        char path[16];
        MarkerPath(drive, path, sizeof path);
        unsigned attributes = 0;
        if (pc::dosGetFileAttr(path, &attributes) != 0) continue;
        if (attributes == pc::A_NORMAL || attributes == pc::A_ARCH) return static_cast<char>('a' + drive);
    }
    return 0;
}

void ReadInstallMarker(char* path) {
    path[0] = 0;
    const char drive = FindInstallMarker();
    if (drive == 0) return;
    char markerPath[16];
    MarkerPath(static_cast<unsigned>(drive - 'a'), markerPath, sizeof markerPath);
    pc::File* file = pc::fopen(markerPath, "r");
    if (file == nullptr) return;
    if (pc::fgets(path, kMarkerLineSize, file) == nullptr) path[0] = 0;
    pc::fclose(file);
    size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '\n') path[--length] = 0;
    if (length > 0 && path[length - 1] == '\r') path[--length] = 0;
}

int16_t IsDemoInstalled() {
    char path[kMarkerLineSize];
    ReadInstallMarker(path);
    if (path[0] == 0) return 0;
    unsigned attributes = 0;
    if (pc::dosGetFileAttr(path, &attributes) != 0) return 0;
    return (attributes & pc::A_SUBDIR) != 0 ? 1 : 0;
}

void GetSuggestedInstallPath(char* path) {
    ReadInstallMarker(path);
    if (IsLetter(path[0]) && path[1] == ':' && path[2] == '\\' && path[3] != 0) return;
    std::snprintf(path, kMarkerLineSize, "%s", kDefaultInstallPath);
}
