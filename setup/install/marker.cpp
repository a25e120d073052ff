#include "setup/install/marker.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/flight/pilot.h"
#include "game/front/startenv.h"
#include "pc/pc.h"
#include "setup/install/demofiles.h"
#include "setup/install/fileops.h"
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

// The first line of the marker file of that name on the drive (counted from
// 0), without its line end; empty when it is not a marker line or names a
// CD drive.
void ReadMarkerLine(unsigned drive, const char* name, char* path) {
    path[0] = 0;
    char markerPath[16];
    MarkerPath(drive, name, markerPath, sizeof markerPath);
    pc::File* file = pc::fopen(markerPath, "r");
    if (file == nullptr) return;
    if (pc::fgets(path, kMarkerLineSize, file) == nullptr) path[0] = 0;
    pc::fclose(file);
    size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '\n') path[--length] = 0;
    if (length > 0 && path[length - 1] == '\r') path[--length] = 0;
    // A marker line's drive letter is upper case (C: to Z:).
    if (!IsMarkerLine(path) || IsCdDrive(static_cast<uint16_t>(path[0] - 'A'))) path[0] = 0;
}

// The same of the first such file.
void ReadMarkerFile(const char* name, char* path) {
    path[0] = 0;
    const char drive = FindMarkerFile(name);
    if (drive != 0) ReadMarkerLine(static_cast<unsigned>(drive - 'a'), name, path);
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
    // The install writes the marker after its last file: a folder that does
    // not hold the install's files in place was never filled, was emptied
    // since, or is not the demo's at all.
    return StateOfRecord(path, false) == RecordState::Install ? 1 : 0;
}

void ClearStaleRecords(const char* keep) {
    unsigned current = 0, drives = 0;
    pc::dosGetDrive(&current);
    pc::dosSetDrive(current, &drives);
    for (unsigned drive = kFirstHardDisk; drive < drives; ++drive) {
        for (const bool pending : {false, true}) {
            const char* name = pending ? kPendingMarkerFile : kInstallMarkerFile;
            char path[16];
            MarkerPath(drive, name, path, sizeof path);
            unsigned attributes = 0;
            if (pc::dosGetFileAttr(path, &attributes) != 0) continue;
            if (attributes != pc::A_NORMAL && attributes != pc::A_ARCH) continue;
            char line[kMarkerLineSize];
            ReadMarkerLine(drive, name, line);
            if (keep != nullptr && line[0] != 0 && SameMarkerPath(line, keep)) continue;
            const RecordState state = StateOfRecord(line, pending);
            if (state == RecordState::Install || state == RecordState::Unfinished || state == RecordState::Changed ||
                state == RecordState::OnlyDemos)
                continue;
            // A folder that is there is told with the CD: without it, the
            // record stays.
            if (state == RecordState::NoInstall && !SourceReadable(DemoSourceFolder(line))) continue;
            pc::remove(path);
        }
    }
}

bool SameMarkerPath(const char* line, const char* path) {
    std::string a, b;
    return CanonicalDosPath(line, a) && CanonicalDosPath(path, b) && SameDosPath(a, b);
}

bool MarkerNameTaken(unsigned drive) {
    for (const char* name : {kInstallMarkerFile, kPendingMarkerFile, kNewPendingMarkerFile}) {
        char path[16];
        MarkerPath(drive, name, path, sizeof path);
        unsigned attributes = 0;
        if (pc::dosGetFileAttr(path, &attributes) != 0) continue;
        if (attributes != pc::A_NORMAL && attributes != pc::A_ARCH) return true;
    }
    return false;
}

void GetSuggestedInstallPath(char* path) {
    // The marker's install; an unfinished install's folder; the player's
    // install the marker names whose files were changed, or a folder it
    // names that holds the demo's files and nothing else (an install whose
    // files were lost); else the default. A marker that
    // names anything else is no record.
    char marker[kMarkerLineSize];
    ReadInstallMarker(marker);
    const RecordState recorded = StateOfRecord(marker, false);
    char pending[kMarkerLineSize];
    ReadPendingMarker(pending);
    const RecordState unfinished = StateOfRecord(pending, true);
    const char* suggested = kDefaultInstallPath;
    if (recorded == RecordState::Install) suggested = marker;
    else if (unfinished == RecordState::Install || unfinished == RecordState::Unfinished)
        suggested = pending;
    else if (recorded == RecordState::Changed || recorded == RecordState::OnlyDemos) suggested = marker;
    std::snprintf(path, kMarkerLineSize, "%s", suggested);
}
