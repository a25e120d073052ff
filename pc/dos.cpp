/*
 * Keeps the DOS drive table, the per-folder name caches, the attribute overlay, the fault switch,
 * the CD timing model, open streams and searches, and dispatches int 21h. A DOS path goes through
 * `parse` (drive and absolute components), then `hostFolder` and `lookup`, which walk host folders
 * through `findEntry`'s cached listings to a host entry. The entry's DOS bits come from
 * `attributes` together with the overlay. Host reads feed `accountRead` and `accountSeek`, which
 * charge the machine's clock for CD drives. A medium found out goes to `askWhenOut` and vector
 * 24h. Calls that change host entries must call `forgetNames` and `moveOverlay` so both caches
 * follow.
 */
#include "pc/dos.h"

#include <cctype>
#include <cstring>

#include "pc/dosdir.h"
#include "pc/machine.h"

namespace pc {

namespace {

// DOS convention: on success carry is clear and AX keeps whatever the service put there; on
// failure carry is set and AX holds the error code.
void finish(Regs& regs, unsigned error) {
    regs.setCarry(error != 0);
    if (error != 0) regs.setAx(static_cast<uint16_t>(error));
}

// The transfer time of `bytes` at a rate, without overflow for any size a
// DOS read can have.
int64_t transferNanos(size_t bytes, int64_t bytesPerSecond) {
    // A rate of 0 (kFastCd) means no transfer time; a negative rate is treated the same way.
    if (bytesPerSecond <= 0) return 0;
    // The 128-bit product avoids overflow, since bytes times 1e9 exceeds 64 bits past about 9.2
    // GB. Example at the double-speed rate: 2048e9 / 307200 = 6,666,666 ns after truncation.
    unsigned __int128 n = static_cast<unsigned __int128>(bytes) * kNanosPerSecond;
    return static_cast<int64_t>(n / static_cast<unsigned __int128>(bytesPerSecond));
}

}  // namespace

Dos& dosCall() {
    // The machine's safe point runs before any DOS work, so scripted events are applied before the
    // call looks at the drives.
    Machine& m = Machine::current();
    m.enter();
    return m.dos();
}

Dos::Dos(Machine& machine) : machine_(machine) {}
Dos::~Dos() = default;

// ------------------------------------------------------------------ set-up

int Dos::driveOfLetter(char letter) const {
    // Letters are case-insensitive: 'c' and 'C' both give 2. Anything outside A to Z gives -1,
    // which the bounds-checked `drive` lookup then rejects.
    int c = std::toupper(static_cast<unsigned char>(letter));
    return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

void Dos::mount(char letter, const std::string& hostRoot, DriveKind kind) {
    int d = driveOfLetter(letter);
    if (d < 0) return;
    DosDrive& drive = drives_[d];
    // A remount starts from a clean drive: root directory, medium in, counters, fault switch and
    // head position are all reset.
    drive = DosDrive{};
    drive.mounted = true;
    drive.kind = kind;
    // An empty host root stands for the process's working folder.
    drive.root = hostRoot.empty() ? std::string(".") : hostRoot;
    if (kind == DriveKind::Cd) drive.speed = kDoubleSpeedCd;
    // Once a program has selected a drive that is still mounted, later mounts never move the
    // current drive.
    if (driveSelected_ && drives_[current_].mounted) return;
    current_ = d;
    // Otherwise C: wins when it is mounted, else the lowest mounted letter. The loop always finds
    // at least the drive just mounted. Mounting only D: and E: makes D: current.
    if (drives_[2].mounted) {
        current_ = 2;
    } else {
        for (int i = 0; i < 26; ++i) {
            if (drives_[i].mounted) {
                current_ = i;
                break;
            }
        }
    }
}

void Dos::setMedium(char letter, bool in) {
    if (DosDrive* d = drive(driveOfLetter(letter))) {
        d->mediumIn = in;
        // A changed medium forgets the head position, so the next read or seek on the drive pays
        // the seek time.
        d->headKnown = false;
    }
}

void Dos::setCdSpeed(char letter, CdSpeed speed) {
    if (DosDrive* d = drive(driveOfLetter(letter))) d->speed = speed;
}

void Dos::setFreeSpace(char letter, int64_t bytes) {
    // Any negative figure becomes -1, meaning the host's own free space is used.
    if (DosDrive* d = drive(driveOfLetter(letter))) d->freeSpace = bytes < 0 ? -1 : bytes;
}

void Dos::failNth(char letter, DosFault what, uint32_t k, bool crash, bool keepHalf) {
    if (DosDrive* d = drive(driveOfLetter(letter))) {
        d->faultKind = what;
        d->faultCountdown = k;
        d->faultCrash = crash;
        d->faultKeepsHalf = keepHalf;
        // A new switch clears an earlier crash, so a stopped drive works again.
        d->crashed = false;
    }
}

uint32_t Dos::faultCalls(char letter, DosFault what) const {
    const DosDrive* d = drive(driveOfLetter(letter));
    const int kind = static_cast<int>(what);
    // Unmounted drives and out-of-range kinds count 0.
    return d != nullptr && kind >= 0 && kind < kDosFaultKinds ? d->calls[kind] : 0;
}

bool Dos::faultKeepsHalf(int number) const {
    const DosDrive* d = drive(number);
    return d == nullptr || d->faultKeepsHalf;
}

bool Dos::faults(int number, DosFault what) {
    DosDrive* d = drive(number);
    const int kind = static_cast<int>(what);
    if (d == nullptr || kind < 0 || kind >= kDosFaultKinds) return false;
    if (what == DosFault::CdRead) {
        // Reads of a CD: the medium goes out; a stopped drive is no concern.
        if (d->kind != DriveKind::Cd) return false;
        // The call is counted before the switch is checked, so `faultCalls` sees every CD read
        // whether a switch is set or not.
        ++d->calls[kind];
        // The countdown only moves for a switch of this kind. Reaching 0 fires once and leaves the
        // switch off. Example: k = 3 lets two reads pass and fails the third.
        if (d->faultCountdown == 0 || d->faultKind != what || --d->faultCountdown != 0) return false;
        // Firing means the disc is gone; `crash` is not consulted here, and the caller's `ready`
        // then asks the critical-error handler.
        d->mediumIn = false;
        d->headKnown = false;
        return true;
    }
    ++d->calls[kind];
    // A crashed drive fails every counted kind except CdRead, until `failNth` is called again.
    if (d->crashed) return true;
    if (d->faultCountdown == 0 || d->faultKind != what) return false;
    if (--d->faultCountdown != 0) return false;
    // Only a switch set with `crash` stops the drive; without it, the firing call is the only one
    // that fails.
    d->crashed = d->faultCrash;
    return true;
}

bool Dos::stopped(int number) const {
    const DosDrive* d = drive(number);
    return d != nullptr && d->crashed;
}

// Out-of-range counts fall back to 0, the automatic figure.
void Dos::setLastDrive(int drives) { lastDrive_ = (drives < 0 || drives > 26) ? 0 : drives; }

unsigned Dos::setAttributes(const std::string& dosPath, uint8_t attributes) {
    DosName name;
    HostEntry entry;
    // The test hook needs an existing entry but skips the medium check, the CD refusal and the
    // fault count, unlike int 21h 4301h.
    unsigned error = parse(dosPath.c_str(), name);
    if (error == 0) error = lookup(name, entry);
    if (error != 0) return error;
    setOverlay(name, attributes);
    return 0;
}

uint64_t Dos::bytesRead(char letter) const {
    const DosDrive* d = drive(driveOfLetter(letter));
    return d ? d->bytesRead : 0;
}

// ------------------------------------------------------------------ drives

bool Dos::selectDrive(int number) {
    // Selecting an unmounted drive changes nothing; a successful selection also fixes the current
    // drive against later mounts.
    if (drive(number) == nullptr) return false;
    current_ = number;
    driveSelected_ = true;
    return true;
}

int Dos::logicalDrives() const {
    // Example: with A:, C: and D: mounted, the answer is max(5, 4) = 5; with a drive at G:, it is
    // 7.
    if (lastDrive_ > 0) return lastDrive_;
    int highest = 0;
    for (int i = 0; i < 26; ++i)
        if (drives_[i].mounted) highest = i + 1;
    return highest > 5 ? highest : 5;
}

int Dos::driveFromOneBased(unsigned number) const {
    // A number of 0 means the current drive, otherwise 1 means A:. Numbers above 26 are refused.
    int d = number == 0 ? current_ : static_cast<int>(number) - 1;
    return (number <= 26 && drive(d) != nullptr) ? d : -1;
}

// ------------------------------------------------------------------ names

unsigned Dos::parse(const char* path, DosName& name) const {
    if (path == nullptr || *path == '\0') return 3;
    std::string_view rest;
    int d = -1;
    if (!splitDosDrive(path, d, rest)) return 15;
    // A path without a drive letter goes to the current drive, and its relative parts resolve from
    // that drive's own current directory.
    if (d < 0) d = current_;
    const DosDrive* dr = drive(d);
    if (dr == nullptr) return 15;
    name.drive = d;
    return normaliseDosPath(dr->cwd, rest, name.parts);
}

unsigned Dos::hostFolder(const DosName& name, size_t count, std::string& folder) const {
    const DosDrive* dr = drive(name.drive);
    if (dr == nullptr) return 15;
    // The walk starts at the drive's host root and takes one component at a time through
    // `findEntry`, so each folder's host spelling is used. A missing or non-folder component gives
    // 3.
    folder = dr->root;
    for (size_t i = 0; i < count && i < name.parts.size(); ++i) {
        HostEntry e;
        if (!findEntry(folder, name.parts[i], e) || !e.isDir) return 3;
        folder = e.hostPath;
    }
    return 0;
}

std::string Dos::newHostPath(const DosName& name) const {
    std::string folder;
    // For the root (no parts) the result is the root folder itself; otherwise it is the parent's
    // host folder plus the last DOS component.
    hostFolder(name, name.parts.empty() ? 0 : name.parts.size() - 1, folder);
    return name.parts.empty() ? folder : folder + "/" + name.parts.back();
}

unsigned Dos::lookup(const DosName& name, HostEntry& entry) const {
    std::string folder;
    // The root is not an entry in any folder, so it is checked as the drive's host root itself.
    if (name.parts.empty()) {
        const DosDrive* dr = drive(name.drive);
        if (dr == nullptr) return 15;
        return statHostDir(dr->root, entry) ? 0 : 3;
    }
    unsigned error = hostFolder(name, name.parts.size() - 1, folder);
    if (error != 0) return error;
    // A missing folder gives 3 through `hostFolder`; a present folder without the name gives 2.
    return findEntry(folder, name.parts.back(), entry) ? 0 : 2;
}

bool Dos::findEntry(const std::string& hostFolder, const std::string& dosName, HostEntry& entry) const {
    // On the fast path, a cached DOS-to-host mapping is used only if the host entry still stats;
    // the entry's data come fresh from that stat.
    auto kept = names_.find(hostFolder);
    if (kept != names_.end()) {
        auto name = kept->second.find(dosName);
        if (name != kept->second.end() && statHostEntry(hostFolder + "/" + name->second, entry)) {
            entry.hostName = name->second;
            entry.dosName = dosName;
            return true;
        }
    }
    // On a miss or a stale entry, the folder is listed again and its whole mapping rebuilt, so
    // host-side renames and deletes are seen now.
    std::vector<HostEntry> listing = listHostDir(hostFolder);
    std::map<std::string, std::string>& names = names_[hostFolder];
    names.clear();
    bool found = false;
    for (HostEntry& e : listing) {
        names.emplace(e.dosName, e.hostName);
        if (e.dosName == dosName) {
            entry = std::move(e);
            found = true;
        }
    }
    return found;
}

void Dos::forgetNames(const std::string& hostPath) {
    // The cache of the folder that lists the entry is dropped, so the next lookup there lists it
    // anew.
    const size_t cut = hostPath.find_last_of('/');
    if (cut != std::string::npos) names_.erase(hostPath.substr(0, cut));
    // The keys that start with the path lie together, those of folders
    // below it among them.
    for (auto it = names_.lower_bound(hostPath);
         it != names_.end() && it->first.compare(0, hostPath.size(), hostPath) == 0;) {
        // Only the path itself and keys continuing with '/' are dropped. A sibling such as
        // .../GAMES2 shares the prefix of .../GAMES but stays.
        const bool below = it->first.size() == hostPath.size() || it->first[hostPath.size()] == '/';
        it = below ? names_.erase(it) : std::next(it);
    }
}

uint8_t Dos::attributes(const DosName& name, const HostEntry& entry) const {
    const DosDrive* dr = drive(name.drive);
    // Every file on a CD is read-only; directories never take the read-only bit from the host.
    bool readOnly = !entry.isDir && (!entry.writable || (dr != nullptr && dr->kind == DriveKind::Cd));
    uint8_t a = entry.isDir ? A_SUBDIR : (readOnly ? A_RDONLY : A_ARCH);
    auto it = overlay_.find(name.text());
    // An overlay replaces the host-derived bits with its own four. It keeps the directory bit and
    // cannot clear a host or CD read-only. Example: a CD file with overlay A_HIDDEN reports
    // A_HIDDEN | A_RDONLY.
    if (it != overlay_.end()) {
        a = static_cast<uint8_t>((entry.isDir ? A_SUBDIR : 0) |
                                 (it->second & (A_RDONLY | A_HIDDEN | A_SYSTEM | A_ARCH)));
        if (readOnly) a |= A_RDONLY;
    }
    return a;
}

void Dos::setOverlay(const DosName& name, uint8_t attributes) { overlay_[name.text()] = attributes; }

void Dos::moveOverlay(const DosName& from, const DosName* to) {
    std::string key = from.text();
    // The trailing backslash keeps a sibling whose name merely starts with the same text from
    // being taken as lying below.
    std::string below = key + "\\";
    std::map<std::string, uint8_t> moved;
    for (auto it = overlay_.begin(); it != overlay_.end();) {
        bool under = it->first.compare(0, below.size(), below) == 0;
        if (it->first == key || under) {
            // The renamed entry's own key becomes the new name, and each deeper key becomes the
            // new name plus its remainder.
            if (to != nullptr) moved[to->text() + it->first.substr(key.size())] = it->second;
            it = overlay_.erase(it);
        } else {
            ++it;
        }
    }
    // Moved keys are inserted only after the scan, so none of them is met, moved or erased again
    // in the same loop.
    overlay_.insert(moved.begin(), moved.end());
}

// ------------------------------------------------------------------ medium

bool Dos::askWhenOut(int number, bool writing) {
    // Each pass reads the drive again, because the safe point run on a retry may have changed the
    // mount or the medium.
    for (int retries = 0;; ++retries) {
        const DosDrive* d = drive(number);
        if (d == nullptr) return false;
        if (d->mediumIn) return true;
        // This counts each time the handler is asked, not each failing call.
        ++criticalErrors_;
        Regs regs;
        regs.setAh(static_cast<uint8_t>(0x38 | (writing ? 1 : 0)));
        regs.setAl(static_cast<uint8_t>(number));
        regs.setDi(0x0002);
        Handler handler = machine_.vector(0x24);
        // With no handler installed, the answer is 3, fail.
        uint8_t answer = 3;
        if (handler != nullptr) {
            handler(regs);
            answer = regs.al();
        }
        switch (answer) {
        case 1:
            // After kCriticalRetries retries the call fails, so a handler that always retries
            // cannot hang the program.
            if (retries >= kCriticalRetries) return false;
            machine_.enter();
            continue;
        case 2: machine_.exitProgram(kCriticalAbortCode);
        default: return false;
        }
    }
}

// ------------------------------------------------------------------ reads

void Dos::accountRead(const File& file, int64_t offset, size_t bytes) {
    DosDrive* d = drive(file.drive);
    if (d == nullptr) return;
    d->bytesRead += bytes;
    if (d->kind != DriveKind::Cd) return;
    // A read that starts exactly where the last one on this drive ended, in the same host file
    // (device and inode), skips the seek.
    bool continues = d->headKnown && d->headDev == file.hostDev && d->headIno == file.hostIno && d->headPos == offset;
    // Example at double speed: a first 2048-byte read costs 200,000 + 100,000,000 + 6,666,666 =
    // 106,866,666 ns, and the next contiguous read costs 6,866,666 ns.
    int64_t nanos = d->speed.perCallNanos + (continues ? 0 : d->speed.seekNanos) +
                    transferNanos(bytes, d->speed.bytesPerSecond);
    d->headKnown = true;
    d->headDev = file.hostDev;
    d->headIno = file.hostIno;
    d->headPos = offset + static_cast<int64_t>(bytes);
    machine_.clock().charge(nanos);
    machine_.catchUp();
}

void Dos::accountSeek(const File& file, int64_t offset) {
    DosDrive* d = drive(file.drive);
    if (d == nullptr || d->kind != DriveKind::Cd) return;
    // A seek to where the head already is costs nothing. Otherwise the seek is paid now and the
    // head moves, so the following read continues without a second seek charge.
    if (d->headKnown && d->headDev == file.hostDev && d->headIno == file.hostIno && d->headPos == offset) return;
    d->headKnown = true;
    d->headDev = file.hostDev;
    d->headIno = file.hostIno;
    d->headPos = offset;
    machine_.clock().charge(d->speed.seekNanos);
    machine_.catchUp();
}

// ------------------------------------------------------------------ streams and searches

File* Dos::adopt(std::unique_ptr<File> file) {
    // The map owns the stream; the raw pointer is its key and is what programs hold.
    File* f = file.get();
    files_[f] = std::move(file);
    return f;
}

uint32_t Dos::addSearch(DosSearch search) {
    while (searches_.size() >= kMaxSearches) searches_.erase(searches_.begin());
    uint32_t id = nextSearch_++;
    // Id 0 is skipped because an unmarked search record reads as 0, and that must never match a
    // live search.
    if (nextSearch_ == 0) nextSearch_ = 1;
    searches_[id] = std::move(search);
    return id;
}

DosSearch* Dos::search(uint32_t id) {
    auto it = searches_.find(id);
    return it == searches_.end() ? nullptr : &it->second;
}

// ------------------------------------------------------------------ int 21h

void Dos::int21(Regs& regs) {
    const char* path = static_cast<const char*>(regs.ptr);
    switch (regs.ah()) {
    case 0x0E:
        // DL is 0-based here. An unmounted drive is ignored, and AL reports the drive count either
        // way.
        selectDrive(regs.dl());
        regs.setAl(static_cast<uint8_t>(logicalDrives()));
        return;
    case 0x19: regs.setAl(static_cast<uint8_t>(current_)); return;
    case 0x36: {
        DiskFree free{};
        int d = driveFromOneBased(regs.dl());
        if (d < 0 || dirDiskFree(*this, d, free) != 0) {
            // A bad or unready drive answers AX = FFFFh instead of a carry error.
            regs.setAx(0xFFFF);
            return;
        }
        regs.setAx(static_cast<uint16_t>(free.sectors_per_cluster));
        regs.setBx(static_cast<uint16_t>(free.avail_clusters));
        regs.setCx(static_cast<uint16_t>(free.bytes_per_sector));
        regs.setDx(static_cast<uint16_t>(free.total_clusters));
        return;
    }
    case 0x39: finish(regs, dirMake(*this, path)); return;
    case 0x3A: finish(regs, dirRemove(*this, path)); return;
    case 0x3B: finish(regs, dirChange(*this, path)); return;
    case 0x41: finish(regs, dirDeleteFile(*this, path)); return;
    case 0x43: {
        uint8_t a = 0;
        // AL 0 reads the attributes into CX, AL 1 sets them from CX's low byte, and any other AL
        // gives error 1.
        if (regs.al() == 0) {
            unsigned error = dirGetAttributes(*this, path, a);
            if (error == 0) regs.setCx(a);
            finish(regs, error);
        } else {
            finish(regs, regs.al() == 1 ? dirSetAttributes(*this, path, static_cast<uint8_t>(regs.cx())) : 1);
        }
        return;
    }
    case 0x47: {
        int d = driveFromOneBased(regs.dl());
        if (d < 0 || regs.ptr == nullptr) {
            finish(regs, 15);
            return;
        }
        finish(regs, dirCurrent(*this, d, static_cast<char*>(regs.ptr)));
        return;
    }
    case 0x48: {
        uint16_t segment = 0, largest = 0;
        unsigned error = memory_.allocate(regs.bx(), segment, largest);
        // On success AX holds the new block's segment; on failure BX holds the largest block
        // available.
        if (error == 0) regs.setAx(segment);
        else regs.setBx(largest);
        finish(regs, error);
        return;
    }
    case 0x49: finish(regs, memory_.release(regs.es)); return;
    case 0x4A: {
        uint16_t largest = 0;
        unsigned error = memory_.resize(regs.es, regs.bx(), largest);
        // Only error 8 reports in BX the largest size possible.
        if (error == 8) regs.setBx(largest);
        finish(regs, error);
        return;
    }
    case 0x56: {
        // The new name at ES:DI, a NUL-terminated text inside low memory.
        uint32_t at = static_cast<uint32_t>(regs.es) * 16 + regs.di();
        const char* to = reinterpret_cast<const char*>(machine_.linear(at, 1));
        // The terminating NUL must lie before the end of low memory, so the name is never read
        // past it.
        if (to == nullptr || std::memchr(to, 0, Machine::kLowMemorySize - at) == nullptr) {
            finish(regs, 3);
            return;
        }
        finish(regs, dirRename(*this, path, to));
        return;
    }
    // Any other function answers error 1.
    default: finish(regs, 1); return;
    }
}

}  // namespace pc
