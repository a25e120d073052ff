#include "setup/install/fileops.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/flight/flightfile.h"
#include "game/flight/installnames.h"
#include "game/flight/pilot.h"
#include "game/flight/safesave.h"
#include "lib/platform/xio.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xview.h"
#include "pc/pc.h"
#include "setup/install/dialog.h"
#include "setup/install/instmain.h"

DriveSpaceTable DriveSpace{};

namespace {

constexpr unsigned kFirstHardDisk = 3;  // C:
constexpr unsigned kLastDrive = 26;     // Z:
constexpr int64_t kMostFreeBytes = 0x7FFFFFFF;
constexpr int16_t kCurrentDirectorySize = 100;

constexpr int16_t kPanelInk = 36;

struct MadeRecord {
    bool on = false;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::vector<std::string> records;
    std::vector<ReplacedPilot> pilots;
    std::vector<RemovedRecord> removed;
};
MadeRecord made;

// The copy buffer.
uint8_t copyBuffer[kCopyBlockBytes];

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// What a path names up to just after its last "\" or ":" (empty when it has
// neither).
std::string SourceDirectory(const std::string& wildcard) {
    const size_t cut = wildcard.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : wildcard.substr(0, cut + 1);
}

// The directory a file lies in, written so that a name can follow it.
std::string FolderOf(const std::string& file) {
    const size_t cut = file.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
}

bool IsReadOnly(const std::string& path) {
    unsigned attributes = 0;
    return pc::dosGetFileAttr(path.c_str(), &attributes) == 0 && (attributes & pc::A_RDONLY) != 0;
}

void NoteMade(std::vector<std::string>& list, const std::string& path) {
    if (!made.on) return;
    std::string full;
    if (CanonicalDosPath(path.c_str(), full)) list.push_back(full);
}

// `keptAs` empty: the pilot file was empty.
void NoteReplacedPilot(const std::string& pilot, const std::string& keptAs) {
    if (!made.on) return;
    ReplacedPilot replaced;
    if (!CanonicalDosPath(pilot.c_str(), replaced.path)) return;
    if (!keptAs.empty() && !CanonicalDosPath(keptAs.c_str(), replaced.keptAs)) return;
    made.pilots.push_back(replaced);
}

// The abort question after a key: the key is taken first. True for YES.
bool UserAborts(int16_t show, int16_t secondLine) {
    if (show == 0 || XIoKeyWaiting() == 0) return false;
    XIoReadKey();
    return ShowQuestionBox(InstallerLine(INST_LINE_ABORT), InstallerLine(secondLine), InstallerLine(INST_LINE_YES),
                           InstallerLine(INST_LINE_NO)) == 1;
}

// The screen where the progress box was is painted again on the next frame.
void RequestFullRedraw() {
    XViewRequestRedraw();
    XDirtyUseFull();
}

// Copies the source's bytes into `temporary`; false on a failed open, read,
// write or close (the temporary file is then removed).
bool CopyBytes(const std::string& source, const std::string& temporary, const std::string& target, int16_t show) {
    pc::File* in = pc::fopen(source.c_str(), "rb");
    if (in == nullptr) return false;
    pc::File* out = pc::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        pc::fclose(in);
        return false;
    }
    if (show != 0) DrawProgressBox(("Copying " + target).c_str());
    bool ok = true;
    size_t got = 0;
    do {
        got = pc::fread(copyBuffer, 1, sizeof copyBuffer, in);
        if (pc::ferror(in) != 0 || pc::fwrite(copyBuffer, 1, got, out) != got) ok = false;
    } while (ok && got == sizeof copyBuffer);
    pc::fclose(in);
    if (pc::fclose(out) != 0) ok = false;
    if (!ok) pc::remove(temporary.c_str());
    return ok;
}

// The source's date and time onto the copy (failures ignored).
void CarryFileTime(const std::string& source, const std::string& copy) {
    unsigned date = 0, time = 0;
    pc::File* in = pc::fopen(source.c_str(), "rb");
    if (in == nullptr) return;
    const bool known = pc::dosGetFileTime(in, &date, &time) == 0;
    pc::fclose(in);
    if (!known) return;
    pc::File* out = pc::fopen(copy.c_str(), "rb+");
    if (out == nullptr) return;
    pc::dosSetFileTime(out, date, time);
    pc::fclose(out);
}

// The temporary file takes the target's name; an old target goes aside
// first and comes back when that fails, and goes once the copy is in place.
bool PutInPlace(const std::string& temporary, const std::string& target, bool existed) {
    const std::string aside = FolderOf(target) + kCopyAsideName;
    if (existed) {
        pc::remove(aside.c_str());
        if (pc::rename(target.c_str(), aside.c_str()) != 0) {
            pc::remove(temporary.c_str());
            return false;
        }
    }
    if (pc::rename(temporary.c_str(), target.c_str()) != 0) {
        if (existed) pc::rename(aside.c_str(), target.c_str());
        pc::remove(temporary.c_str());
        return false;
    }
    if (existed) pc::remove(aside.c_str());
    return true;
}

// The source and the target as canonical paths, told apart: false for a
// path that cannot be read as one, or a source that is its own target.
bool DistinctPaths(const std::string& source, const std::string& target) {
    std::string from, to;
    return CanonicalDosPath(source.c_str(), from) && CanonicalDosPath(target.c_str(), to) && !SameDosPath(from, to);
}

// One file: 0 or 9.
int16_t CopyOneFile(const std::string& source, const std::string& target, int16_t show) {
    if (!DistinctPaths(source, target)) return 9;
    const bool existed = DosPathExists(target);
    // A read-only target cannot be set aside for good: one that holds the
    // source's bytes is in place already, any other is not replaced.
    if (existed && IsReadOnly(target)) return SameFileBytes(source, target) ? 0 : 9;
    const std::string temporary = FolderOf(target) + kCopyTemporaryName;
    if (!CopyBytes(source, temporary, target, show)) return 9;
    CarryFileTime(source, temporary);
    if (!PutInPlace(temporary, target, existed)) return 9;
    if (!existed) NoteMade(made.files, target);
    return 0;
}

// A damaged pilot file replaced by the source's: it takes the name it is
// kept under ("<pilot>.BAD", an older one there going first) before the
// copy takes its own, so that its bytes are under one of the two names at
// every step, whatever step a stop or a refusing drive ends the work at.
// A refused step undoes what it can. 0 or 9 (also when the kept name cannot
// be had: a read-only file, a directory).
int16_t ReplaceDamagedPilot(const std::string& source, const std::string& target, int16_t show) {
    if (!DistinctPaths(source, target) || IsReadOnly(target)) return 9;
    const std::string kept = SaveCopyName(target.c_str(), kPilotAsideExtension);
    const std::string temporary = FolderOf(target) + kCopyTemporaryName;
    if (!CopyBytes(source, temporary, target, show)) return 9;
    CarryFileTime(source, temporary);
    if (DosPathExists(kept)) pc::remove(kept.c_str());
    if (DosPathExists(kept) || pc::rename(target.c_str(), kept.c_str()) != 0) {
        pc::remove(temporary.c_str());
        return 9;
    }
    if (pc::rename(temporary.c_str(), target.c_str()) != 0) {
        pc::rename(kept.c_str(), target.c_str());
        pc::remove(temporary.c_str());
        return 9;
    }
    NoteReplacedPilot(target, kept);
    return 0;
}

// Walks the matches of the wildcard: `none` when there is none; before
// each the abort question when a key was pressed (`aborted` after YES);
// `each` gets the match's path and name and answers 0 to go on, or the
// result to stop with. The screen is redrawn whole afterwards.
template <typename Each>
int16_t ForEachMatch(const char* wildcard, int16_t show, int16_t questionLine, int16_t none, int16_t aborted,
                     Each each) {
    const std::string directory = SourceDirectory(wildcard);
    pc::FindData find{};
    if (pc::dosFindFirst(wildcard, pc::A_NORMAL, &find) != 0) return none;
    int16_t result = 0;
    do {
        if (UserAborts(show, questionLine)) {
            result = aborted;
            break;
        }
        result = each(directory + find.name, std::string(find.name));
    } while (result == 0 && pc::dosFindNext(&find) == 0);
    pc::dosFindClose(&find);
    RequestFullRedraw();
    return result;
}

}  // namespace

// ---------------------------------------------------------------- paths

bool IsDirectory(const std::string& path) {
    unsigned attributes = 0;
    return pc::dosGetFileAttr(path.c_str(), &attributes) == 0 && (attributes & pc::A_SUBDIR) != 0;
}

bool FolderTakesChanges(const std::string& path) {
    const std::string probe = path + "\\" + kCopyTemporaryName;
    for (int attempt = 0; attempt < 2; ++attempt) {
        pc::File* file = pc::fopen(probe.c_str(), "wb");
        if (file == nullptr) continue;
        // Made and gone again: a close the drive refused changes nothing.
        pc::fclose(file);
        if (pc::remove(probe.c_str()) == 0) return true;
    }
    return false;
}

bool CanonicalDosPath(const char* path, std::string& out) {
    std::string text = path != nullptr ? path : "";
    for (char& c : text)
        if (c == '/') c = '\\';
    char drive = 0;
    if (text.size() >= 2 && text[1] == ':') {
        drive = Upper(text[0]);
        if (drive < 'A' || drive > 'Z') return false;
        text.erase(0, 2);
    } else {
        unsigned current = 0;
        pc::dosGetDrive(&current);
        drive = static_cast<char>('A' + current - 1);
    }
    std::vector<std::string> parts;
    if (text.empty() || text[0] != '\\') {
        char directory[64] = "";
        if (pc::dosGetCurDir(static_cast<unsigned>(drive - 'A' + 1), directory) != 0) directory[0] = 0;
        text = std::string(directory) + "\\" + text;
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\\', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    out = std::string(1, drive) + ":\\";
    for (size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? "\\" : "") + parts[i];
    return true;
}

bool SameDosPath(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// ---------------------------------------------------------------- copy and delete

bool SameFileBytes(const std::string& a, const std::string& b) {
    const int64_t size = ListedFileSize(a);
    if (size < 0 || size != ListedFileSize(b)) return false;
    pc::File* x = pc::fopen(a.c_str(), "rb");
    if (x == nullptr) return false;
    pc::File* y = pc::fopen(b.c_str(), "rb");
    bool same = y != nullptr;
    constexpr size_t kHalf = sizeof copyBuffer / 2;
    while (same) {
        const size_t got = pc::fread(copyBuffer, 1, kHalf, x);
        const size_t other = pc::fread(copyBuffer + kHalf, 1, kHalf, y);
        same = got == other && std::memcmp(copyBuffer, copyBuffer + kHalf, got) == 0 && pc::ferror(x) == 0 &&
               pc::ferror(y) == 0;
        if (got < kHalf) break;
    }
    if (y != nullptr) pc::fclose(y);
    pc::fclose(x);
    return same;
}

int16_t CopyMatchingFiles(const char* wildcard, const char* destination, int16_t show, CopyPilots pilots) {
    const std::string target = destination;
    return ForEachMatch(wildcard, show, INST_LINE_ABORT_INSTALL, 9, 11,
                        [&](const std::string& source, const std::string& name) -> int16_t {
                            const std::string to = IsDirectory(target) ? target + "\\" + name : target;
                            if (pilots == CopyPilots::KeepReadable) {
                                // The pilot the game reads stays; a damaged
                                // file under its name is kept aside as the
                                // game keeps one (an empty one holds
                                // nothing to keep).
                                if (PilotInPlace(to)) return 0;
                                const int64_t size = ListedFileSize(to);
                                if (size > 0) return ReplaceDamagedPilot(source, to, show);
                                if (size == 0) {
                                    const int16_t result = CopyOneFile(source, to, show);
                                    if (result == 0) NoteReplacedPilot(to, std::string());
                                    return result;
                                }
                            }
                            return CopyOneFile(source, to, show);
                        });
}

int16_t DeleteMatchingFiles(const char* wildcard, int16_t show) {
    return DeleteMatchingFilesExcept(wildcard, show, nullptr);
}

int16_t DeleteMatchingFilesExcept(const char* wildcard, int16_t show,
                                  const std::function<bool(const std::string&, const std::string&)>& keep) {
    return ForEachMatch(wildcard, show, INST_LINE_ABORT_UNINSTALL, 0, 15,
                        [&](const std::string& path, const std::string& name) -> int16_t {
                            if (keep && keep(path, name)) return 0;
                            pc::remove(path.c_str());
                            if (show != 0) DrawProgressBox(("Deleting " + path).c_str());
                            return 0;
                        });
}

int16_t DeleteNamedFiles(const std::string& folder, const std::vector<std::string>& names, int16_t show,
                         std::string* stayed) {
    int16_t result = 0;
    for (const std::string& name : names) {
        if (UserAborts(show, INST_LINE_ABORT_UNINSTALL)) {
            result = 15;
            break;
        }
        const std::string path = folder + "\\" + name;
        pc::remove(path.c_str());
        if (show != 0) DrawProgressBox(("Deleting " + path).c_str());
        if (DosPathExists(path)) {
            if (stayed != nullptr) *stayed = name;
            result = kFileStayed;
            break;
        }
    }
    if (!names.empty()) RequestFullRedraw();
    return result;
}

// ---------------------------------------------------------------- directories and drives

int16_t MakeDirectoryPath(const char* path) {
    const std::string text = path != nullptr ? path : "";
    unsigned rememberedDrive = 0, drives = 0;
    pc::dosGetDrive(&rememberedDrive);
    if (text.size() >= 2 && text[1] == ':') {
        const unsigned drive = static_cast<unsigned>(Upper(text[0]) - 'A' + 1);
        pc::dosSetDrive(drive, &drives);
        unsigned now = 0;
        pc::dosGetDrive(&now);
        // A drive that cannot be selected makes nothing on another one.
        if (now != drive) return 3;
    }
    char remembered[kCurrentDirectorySize] = "";
    const bool known = pc::getcwd(remembered, sizeof remembered) != nullptr;
    int16_t result = 0;
    size_t start = text.size() >= 2 && text[1] == ':' ? 2 : 0;
    if (start < text.size() && (text[start] == '\\' || text[start] == '/')) {
        if (pc::chdir("\\") != 0) result = 3;
        ++start;
    }
    while (result == 0 && start < text.size()) {
        size_t end = text.find_first_of("\\/", start);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        if (pc::mkdir(name.c_str()) == 0) NoteMade(made.folders, name);
        if (pc::chdir(name.c_str()) != 0) result = 3;
    }
    // Back where the program was, also after a failed level.
    if (known) pc::chdir(remembered);
    pc::dosSetDrive(rememberedDrive, &drives);
    return result;
}

int16_t RefreshDriveTable() {
    unsigned remembered = 0, drives = 0;
    pc::dosGetDrive(&remembered);
    int16_t count = 0;
    for (unsigned drive = kFirstHardDisk; drive <= kLastDrive; ++drive) {
        const size_t letter = drive - 1;
        DriveSpace.freeBytes[letter] = 0;
        DriveSpace.usable[letter] = 0;
        pc::dosSetDrive(drive, &drives);
        unsigned now = 0;
        pc::dosGetDrive(&now);
        if (now != drive) continue;
        pc::DiskFree free{};
        if (pc::dosGetDiskFree(drive, &free) != 0) continue;
        const int64_t bytes = std::min<int64_t>(static_cast<int64_t>(free.avail_clusters) *
                                                    free.sectors_per_cluster * free.bytes_per_sector,
                                                kMostFreeBytes);
        DriveSpace.freeBytes[letter] = static_cast<int32_t>(bytes);
        if (bytes == 0) continue;
        DriveSpace.usable[letter] = 1;
        ++count;
    }
    pc::dosSetDrive(remembered, &drives);
    DriveSpace.count = count;
    return count;
}

// ---------------------------------------------------------------- the progress box

void DrawProgressBox(const char* line) {
    const int16_t s = InstallerScale();
    XRect saved{};
    XCanvasGetClip(&saved);
    XCanvasResetClip();
    XRect box{};
    XRectSet(&box, static_cast<int16_t>(100 / s), static_cast<int16_t>(220 / s), static_cast<int16_t>(540 / s),
             static_cast<int16_t>(270 / s));
    // The frame 5 pixels inside (2 at 320 x 200, where the box is 25
    // pixels high); the line centred in it and the advice 12 pixels lower
    // (6).
    const int16_t inset = static_cast<int16_t>(5 / s);
    DrawInstallerPanel(&box, inset);
    XRect band = box;
    XRectInset(&band, inset, inset);
    XRect advice = band;
    XRectOffset(&advice, 0, static_cast<int16_t>(12 / s));
    DrawInstallerText(line, &band, kPanelInk);
    DrawInstallerText(InstallerLine(INST_LINE_PRESS_KEY), &advice, kPanelInk);
    XCanvasShowRect(&box);
    XCanvasSetClip(&saved);
}

// ---------------------------------------------------------------- the record of what was made

void RecordMadeStart() {
    made = MadeRecord{};
    made.on = true;
}

void RecordMadeStop() { made.on = false; }

void RecordMadeFile(const char* path) { NoteMade(made.files, path); }

void RecordMadeRecord(const char* path) { NoteMade(made.records, path); }

std::vector<ReplacedPilot> ReplacedPilots() { return made.pilots; }

namespace {

// The file's bytes, read whole: false when it cannot be opened or read, or
// is longer than kLargestKeptRecord.
bool ReadWholeRecord(const char* path, std::string& bytes) {
    pc::File* in = pc::fopen(path, "rb");
    if (in == nullptr) return false;
    bytes.clear();
    bool whole = true;
    for (;;) {
        const size_t got = pc::fread(copyBuffer, 1, sizeof copyBuffer, in);
        if (pc::ferror(in) != 0 || bytes.size() + got > static_cast<size_t>(kLargestKeptRecord)) {
            whole = false;
            break;
        }
        bytes.append(reinterpret_cast<const char*>(copyBuffer), got);
        if (got < sizeof copyBuffer) break;
    }
    pc::fclose(in);
    return whole;
}

// The file holds exactly these bytes.
bool HoldsBytes(const std::string& path, const std::string& bytes) {
    std::string held;
    return ReadWholeRecord(path.c_str(), held) && held == bytes;
}

// The record written whole under its name: beside it under `aside` and
// then renamed (a stop leaves it whole or absent), or in place where it
// has no aside name. What the drive stored is what counts (a close it
// refused may have stored every byte); what a refused step left of it
// goes again.
bool WriteRecord(const RemovedRecord& record) {
    const bool beside = !record.aside.empty();
    const std::string& written = beside ? record.aside : record.path;
    if (pc::File* out = pc::fopen(written.c_str(), "wb")) {
        pc::fwrite(record.bytes.data(), 1, record.bytes.size(), out);
        pc::fclose(out);
    }
    if (HoldsBytes(written, record.bytes) && (!beside || pc::rename(written.c_str(), record.path.c_str()) == 0))
        return true;
    pc::remove(written.c_str());
    return false;
}

}  // namespace

bool RemoveStaleRecord(const char* path, const char* aside) {
    if (!DosPathExists(path)) return true;
    RemovedRecord record;
    if (made.on) {
        // Only a record read whole can be put back as it was: any other
        // stays.
        if (!CanonicalDosPath(path, record.path) || !ReadWholeRecord(path, record.bytes)) return false;
        if (aside != nullptr && !CanonicalDosPath(aside, record.aside)) return false;
    }
    pc::remove(path);
    const bool gone = !DosPathExists(path);
    if (gone && made.on) made.removed.push_back(record);
    return gone;
}

std::vector<RemovedRecord> RemovedRecords() { return made.removed; }

bool PutBackRecords(const std::vector<RemovedRecord>& records) {
    bool all = true;
    // Those written beside their names first: the name they are written
    // under may be one that a record written in place is to take.
    for (const bool beside : {true, false}) {
        for (const RemovedRecord& record : records) {
            if (record.aside.empty() == beside) continue;
            if (DosPathExists(record.path) || (!WriteRecord(record) && !WriteRecord(record))) all = false;
        }
    }
    return all;
}

bool RemoveMade() {
    bool all = true;
    for (const std::string& file : made.files) {
        pc::remove(file.c_str());
        if (DosPathExists(file)) all = false;
    }
    std::vector<std::string> folders = made.folders;
    std::stable_sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
    });
    for (const std::string& folder : folders) {
        pc::rmdir(folder.c_str());
        if (DosPathExists(folder)) all = false;
    }
    // The record of the folder goes only with the last of what it records.
    if (all) {
        for (const std::string& file : made.records) {
            pc::remove(file.c_str());
            if (DosPathExists(file)) all = false;
        }
    }
    made = MadeRecord{};
    return all;
}

void ResetFileOpsState() {
    DriveSpace = DriveSpaceTable{};
    made = MadeRecord{};
}
