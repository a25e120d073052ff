/*
 * Implements the DOS directory services on top of Dos, plus the run-time calls that reach them.
 * Most services follow one order: `reach` parses the path, asks `ready`, refuses writes on a CD
 * with 5 and looks the entry up. Next come the service's own checks, then the fault switch, so
 * refused calls are not counted. Last is the host change, preceded by `forgetNames` and followed
 * on success by `moveOverlay`. Searches take all matches at find first into a `DosSearch` and tag
 * the caller's record with its id, which find next uses to hand them out one by one. Every
 * run-time call starts with `dosCall`, the machine's safe point.
 */
#include "pc/dosdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/dos.h"

namespace pc {

namespace {

constexpr char kFindMark[2] = {'F', 'D'};

void storeSearchId(FindData& find, uint32_t id) {
    // The whole reserved area is cleared, then holds a two-byte mark followed by the id, low byte
    // first.
    std::memset(find.reserved, 0, sizeof find.reserved);
    std::memcpy(find.reserved, kFindMark, sizeof kFindMark);
    for (int i = 0; i < 4; ++i) find.reserved[2 + i] = static_cast<char>(id >> (8 * i));
}

uint32_t searchIdOf(const FindData& find) {
    // A record without the mark gives 0, an id `addSearch` never hands out, so find next answers
    // 18.
    if (std::memcmp(find.reserved, kFindMark, sizeof kFindMark) != 0) return 0;
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i) id |= uint32_t(static_cast<uint8_t>(find.reserved[2 + i])) << (8 * i);
    return id;
}

// Copies a result into the caller's record, keeping its search mark.
void giveResult(const FindData& result, FindData& find) {
    // The reserved area is left alone, so the record keeps naming its search.
    find.attrib = result.attrib;
    find.wr_time = result.wr_time;
    find.wr_date = result.wr_date;
    find.size = result.size;
    std::memcpy(find.name, result.name, sizeof find.name);
}

FindData makeResult(const std::string& name, uint8_t attributes, const HostEntry& entry) {
    FindData r{};
    r.attrib = attributes;
    packDosTime(entry.mtime, r.wr_date, r.wr_time);
    // Sizes above FFFFFFFFh are clamped to it.
    r.size = static_cast<uint32_t>(std::min<uint64_t>(entry.size, 0xFFFFFFFFu));
    std::snprintf(r.name, sizeof r.name, "%s", name.c_str());
    return r;
}

// A path parsed, its drive's medium asked for (and a write on a CD refused),
// and its host entry looked up: `found` is the lookup's result (0, 2 or 3).
struct Reached {
    DosName name;
    HostEntry entry;
    unsigned found = 0;
};

// 0, or the error that ends the call at once.
unsigned reach(Dos& dos, const char* path, bool writing, Reached& r) {
    unsigned error = dos.parse(path, r.name);
    if (error != 0) return error;
    // The medium is asked before the CD check, so a write to a CD drive with no disc goes to the
    // handler and gets 21, not 5.
    if (!dos.ready(r.name.drive, writing)) return 21;
    if (writing && dos.drive(r.name.drive)->kind == DriveKind::Cd) return 5;
    // A missing entry is not an error here: `found` lets each service decide, since mkdir needs
    // the name absent and delete refuses it.
    r.found = dos.lookup(r.name, r.entry);
    return 0;
}

bool startsWith(const std::vector<std::string>& parts, const std::vector<std::string>& prefix) {
    return parts.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), parts.begin());
}

// Renames without ever replacing what is there (a hidden host entry of the
// same spelling included).
bool renameNoReplace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the kernel refuse an existing target. Where it is unsupported
    // (EINVAL, ENOSYS), an lstat check for any host entry of that exact spelling comes before a
    // plain rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// ------------------------------------------------------------------ searches

unsigned dirFindFirst(Dos& dos, const char* pattern, unsigned attributes, FindData& find) {
    std::memset(&find, 0, sizeof find);
    if (pattern == nullptr) return 3;
    int drive = -1;
    std::string_view rest;
    if (!splitDosDrive(pattern, drive, rest)) return 15;
    size_t cut = rest.find_last_of("\\/");
    std::string_view patternText = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
    std::string folderText(1, static_cast<char>('A' + (drive < 0 ? dos.currentDrive() : drive)));
    folderText += ':';
    if (cut != std::string_view::npos) folderText += rest.substr(0, cut + 1);

    DosName folder;
    DosPattern match;
    unsigned error = dos.parse(folderText.c_str(), folder);
    if (error != 0) return error;
    if (!makeDosPattern(patternText, match)) return 3;
    // The call is counted whether or not the medium is in. A firing switch takes the disc out, and
    // the following `ready` then asks the handler.
    dos.faults(folder.drive, DosFault::CdRead);  // may take the CD out: `ready` then answers
    if (!dos.ready(folder.drive)) return 21;
    std::string host;
    if (dos.hostFolder(folder, folder.parts.size(), host) != 0) return 3;
    // A search for volume labels alone finds nothing, but only after the folder has been checked.
    if (attributes == A_VOLID) return 18;  // no volume labels

    DosSearch search;
    search.drive = folder.drive;
    // Entries with hidden, system or directory bits are listed only if the caller asked for those
    // bits. With attributes 0, only plain, read-only and archive files appear.
    const unsigned hidden = A_HIDDEN | A_SYSTEM | A_SUBDIR;
    // The root has no . or .. entries. Other folders list them first, when directories are asked
    // for and the pattern matches them.
    if (!folder.parts.empty() && (attributes & A_SUBDIR) != 0) {
        HostEntry self, parent;
        std::string parentHost;
        dos.hostFolder(folder, folder.parts.size() - 1, parentHost);
        if (statHostDir(host, self) && matchDosPattern(match, "."))
            search.results.push_back(makeResult(".", A_SUBDIR, self));
        if (statHostDir(parentHost, parent) && matchDosPattern(match, ".."))
            search.results.push_back(makeResult("..", A_SUBDIR, parent));
    }
    for (const HostEntry& e : listHostDir(host)) {
        if (!matchDosPattern(match, e.dosName)) continue;
        DosName name = folder;
        name.parts.push_back(e.dosName);
        uint8_t a = dos.attributes(name, e);
        if ((a & hidden & ~attributes) != 0) continue;
        search.results.push_back(makeResult(e.dosName, a, e));
    }
    // An empty result is 18 for a wildcard pattern and 2 for an exact name.
    if (search.results.empty()) return hasWildcards(patternText) ? 18 : 2;
    // The first result goes out at once, so the search continues at index 1.
    FindData first = search.results.front();
    search.next = 1;
    storeSearchId(find, dos.addSearch(std::move(search)));
    giveResult(first, find);
    return 0;
}

unsigned dirFindNext(Dos& dos, FindData& find) {
    uint32_t id = searchIdOf(find);
    DosSearch* search = dos.search(id);
    if (search == nullptr) return 18;
    // The medium is checked even though the results are held, so a disc taken out mid-search fails
    // the next call.
    if (!dos.ready(search->drive)) return 21;
    if (search->next >= search->results.size()) {
        // An exhausted search frees its slot.
        dos.endSearch(id);
        return 18;
    }
    giveResult(search->results[search->next++], find);
    return 0;
}

unsigned dirFindClose(Dos& dos, FindData& find) {
    dos.endSearch(searchIdOf(find));
    return 0;
}

// ------------------------------------------------------------------ directories

unsigned dirChange(Dos& dos, const char* path) {
    Reached r;
    if (unsigned error = reach(dos, path, false, r)) return error;
    // Only an existing directory whose path fits kMaxDosDir becomes current; anything else is 3.
    if (r.found != 0 || !r.entry.isDir || r.name.relativeText().size() > kMaxDosDir) return 3;
    dos.drive(r.name.drive)->cwd = r.name.parts;
    return 0;
}

unsigned dirMake(Dos& dos, const char* path) {
    Reached r;
    if (unsigned error = reach(dos, path, true, r)) return error;
    // An existing entry of that name gives 5; a missing parent folder gives 3.
    if (r.found == 0) return 5;
    if (r.found == 3 || r.name.relativeText().size() > kMaxDosDir) return 3;
    if (dos.faults(r.name.drive, DosFault::MakeDir)) return 5;
    const std::string made = dos.newHostPath(r.name);
    // The parent's cached listing is dropped before the folder is created, so the new folder is
    // found at the next lookup.
    dos.forgetNames(made);
    return ::mkdir(made.c_str(), 0777) == 0 ? 0 : 5;
}

unsigned dirRemove(Dos& dos, const char* path) {
    Reached r;
    if (unsigned error = reach(dos, path, true, r)) return error;
    if (r.found != 0 || !r.entry.isDir) return 3;
    if (r.name.parts.empty()) return 5;
    // A folder that is, or holds, the drive's current directory cannot be removed: 16. Example:
    // with GAMES\SAVE current, removing GAMES is refused.
    if (startsWith(dos.drive(r.name.drive)->cwd, r.name.parts)) return 16;
    if (dos.faults(r.name.drive, DosFault::RemoveDir)) return 5;
    dos.forgetNames(r.entry.hostPath);
    if (::rmdir(r.entry.hostPath.c_str()) != 0) return 5;
    // Overlay bits are dropped only after the host removal succeeds.
    dos.moveOverlay(r.name, nullptr);
    return 0;
}

unsigned dirDeleteFile(Dos& dos, const char* path) {
    Reached r;
    if (unsigned error = reach(dos, path, true, r)) return error;
    if (r.found != 0) return r.found;
    // Directories and read-only files, including the overlay's read-only bit, are refused with 5.
    if (r.entry.isDir || (dos.attributes(r.name, r.entry) & A_RDONLY) != 0) return 5;
    if (dos.faults(r.name.drive, DosFault::Delete)) return 5;
    dos.forgetNames(r.entry.hostPath);
    if (::unlink(r.entry.hostPath.c_str()) != 0) return 5;
    dos.moveOverlay(r.name, nullptr);
    return 0;
}

unsigned dirRename(Dos& dos, const char* from, const char* to) {
    DosName target;
    HostEntry existing;
    Reached r;
    // The target is parsed before the source is reached, so a bad new name fails before the medium
    // is asked.
    if (unsigned error = dos.parse(to, target)) return error;
    if (unsigned error = reach(dos, from, true, r)) return error;
    if (r.found != 0) return r.found;
    const DosName& source = r.name;
    if (source.drive != target.drive) return 17;
    if (source.parts.empty() || target.parts.empty()) return 5;
    unsigned there = dos.lookup(target, existing);
    // An existing target is never replaced (5); a missing target folder gives 3.
    if (there == 0) return 5;
    if (there == 3) return 3;
    // A directory may only be renamed within its own folder: same depth and same leading
    // components.
    if (r.entry.isDir) {
        bool samePlace = source.parts.size() == target.parts.size() &&
                         std::equal(source.parts.begin(), source.parts.end() - 1, target.parts.begin());
        if (!samePlace || target.relativeText().size() > kMaxDosDir) return 5;
    }
    if (dos.faults(source.drive, DosFault::Rename)) return 5;
    const std::string moved = dos.newHostPath(target);
    // The caches of both the old and the new place are dropped before the host rename.
    dos.forgetNames(r.entry.hostPath);
    dos.forgetNames(moved);
    if (!renameNoReplace(r.entry.hostPath, moved)) return 5;
    dos.moveOverlay(source, &target);
    std::vector<std::string>& cwd = dos.drive(source.drive)->cwd;
    // A current directory inside the renamed folder follows it. Example: with GAMES\SAVE current,
    // renaming GAMES to PLAY makes it PLAY\SAVE.
    if (r.entry.isDir && startsWith(cwd, source.parts)) cwd[source.parts.size() - 1] = target.parts.back();
    return 0;
}

// ------------------------------------------------------------------ attributes, space

unsigned dirGetAttributes(Dos& dos, const char* path, uint8_t& attributes) {
    Reached r;
    if (unsigned error = reach(dos, path, false, r)) return error;
    if (r.found != 0) return r.found;
    attributes = dos.attributes(r.name, r.entry);
    return 0;
}

unsigned dirSetAttributes(Dos& dos, const char* path, uint8_t attributes) {
    Reached r;
    if (unsigned error = reach(dos, path, true, r)) return error;
    if (r.found != 0) return r.found;
    // Changing the root, setting the volume bit, or setting the directory bit on a file are all
    // refused with 5.
    if (r.name.parts.empty() || (attributes & A_VOLID) != 0 || (!r.entry.isDir && (attributes & A_SUBDIR) != 0))
        return 5;
    if (dos.faults(r.name.drive, DosFault::SetAttr)) return 5;
    // Only read-only, hidden, system and archive are stored; the directory bit always comes from
    // the host.
    dos.setOverlay(r.name, static_cast<uint8_t>(attributes & (A_RDONLY | A_HIDDEN | A_SYSTEM | A_ARCH)));
    return 0;
}

unsigned dirDiskFree(Dos& dos, int drive, DiskFree& free) {
    DosDrive* d = dos.drive(drive);
    if (d == nullptr) return 15;
    if (!dos.ready(drive)) return 21;
    uint64_t total = 0, available = 0;
    // A figure set by a test serves as both the total and the free space.
    if (d->freeSpace >= 0) {
        total = available = static_cast<uint64_t>(d->freeSpace);
    } else {
        if (!hostDiskSpace(d->root, total, available)) return 3;
        // A CD never reports free space.
        if (d->kind == DriveKind::Cd) available = 0;
    }
    constexpr uint64_t kSector = 512;
    uint64_t perCluster = 1;
    while (perCluster < 64 && total / (perCluster * kSector) > 0xFFFF) perCluster *= 2;
    // Beyond 64 sectors per cluster, about 2 GB, the count is capped at FFFFh.
    uint64_t clusters = std::min<uint64_t>(total / (perCluster * kSector), 0xFFFF);
    free.bytes_per_sector = kSector;
    free.sectors_per_cluster = static_cast<uint32_t>(perCluster);
    free.total_clusters = static_cast<uint32_t>(clusters);
    // Free clusters never exceed the total.
    free.avail_clusters = static_cast<uint32_t>(std::min(available / (perCluster * kSector), clusters));
    return 0;
}

unsigned dirCurrent(Dos& dos, int drive, char* buffer64) {
    DosDrive* d = dos.drive(drive);
    if (d == nullptr || buffer64 == nullptr) return 15;
    DosName name{drive, d->cwd};
    // The text is truncated to fit the 64-byte buffer.
    std::snprintf(buffer64, 64, "%s", name.relativeText().c_str());
    return 0;
}

// ------------------------------------------------------------------ the run-time's calls

unsigned dosFindFirst(const char* pattern, unsigned attributes, FindData* find) {
    Dos& dos = dosCall();
    // A null record gives 3.
    return find == nullptr ? 3 : dirFindFirst(dos, pattern, attributes, *find);
}

unsigned dosFindNext(FindData* find) {
    Dos& dos = dosCall();
    return find == nullptr ? 18 : dirFindNext(dos, *find);
}

unsigned dosFindClose(FindData* find) {
    Dos& dos = dosCall();
    // Closing with no record succeeds.
    return find == nullptr ? 0 : dirFindClose(dos, *find);
}

void dosGetDrive(unsigned* drive) {
    Dos& dos = dosCall();
    if (drive != nullptr) *drive = static_cast<unsigned>(dos.currentDrive() + 1);
}

void dosSetDrive(unsigned drive, unsigned* drives) {
    Dos& dos = dosCall();
    // Drive 0 and numbers above 26 select nothing, but the drive count is still reported.
    if (drive >= 1 && drive <= 26) dos.selectDrive(static_cast<int>(drive) - 1);
    if (drives != nullptr) *drives = static_cast<unsigned>(dos.logicalDrives());
}

unsigned dosGetDiskFree(unsigned drive, DiskFree* free) {
    Dos& dos = dosCall();
    int d = dos.driveFromOneBased(drive);
    if (d < 0 || free == nullptr) return 15;
    return dirDiskFree(dos, d, *free);
}

unsigned dosGetFileAttr(const char* path, unsigned* attributes) {
    Dos& dos = dosCall();
    uint8_t a = 0;
    unsigned error = dirGetAttributes(dos, path, a);
    if (error == 0 && attributes != nullptr) *attributes = a;
    return error;
}

// The C-style calls fold every DOS error into -1.
int chdir(const char* path) { return dirChange(dosCall(), path) == 0 ? 0 : -1; }

char* getcwd(char* buffer, int size) {
    Dos& dos = dosCall();
    const DosDrive* d = dos.drive(dos.currentDrive());
    if (d == nullptr || buffer == nullptr || size <= 0) return nullptr;
    std::string text = DosName{dos.currentDrive(), d->cwd}.text();
    // The text plus its NUL must fit in `size`; otherwise the result is null and the buffer is
    // left untouched.
    if (text.size() >= static_cast<size_t>(size)) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

unsigned dosGetCurDir(unsigned drive, char* buffer64) {
    Dos& dos = dosCall();
    int d = dos.driveFromOneBased(drive);
    return d < 0 ? 15 : dirCurrent(dos, d, buffer64);
}

int mkdir(const char* path) { return dirMake(dosCall(), path) == 0 ? 0 : -1; }
int rmdir(const char* path) { return dirRemove(dosCall(), path) == 0 ? 0 : -1; }
int remove(const char* path) { return dirDeleteFile(dosCall(), path) == 0 ? 0 : -1; }

int rename(const char* from, const char* to) {
    Dos& dos = dosCall();
    return dirRename(dos, from, to) == 0 ? 0 : -1;
}

}  // namespace pc
