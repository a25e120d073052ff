// DOS: the file namespace over host folders (drives, paths, streams,
// directory services), DOS memory blocks and the int 21h services.
//
// Drive numbers. Inside this class and the pc/dos* modules a drive is
// 0-based: 0 = A:, 2 = C:, as int 21h 0Eh and 19h count. The edges convert:
// the run-time calls of pc.h (dosGetDrive, dosSetDrive, dosGetDiskFree,
// dosGetCurDir) count A: as 1, with 0 for the current drive where the call
// allows it; int 21h 36h and 47h take A: as 1 with 0 for the current drive;
// the critical-error handler gets the 0-based number in AL. Drive letters
// given to the set-up calls below may be upper or lower case.
//
// Drives. `mount` maps a letter to a host folder. A hard disk is writable; a
// CD is read-only (every writing open, create, delete, rename, mkdir,
// rmdir and attribute change is refused with 5, access denied). The current
// drive is C: when mounted, else the first mounted drive; every drive has
// its own current directory (the root at first). Select drive answers the
// number of logical drives: max(5, highest mounted drive) unless set with
// `setLastDrive`; selecting a drive that is not mounted changes nothing.
//
// Medium out. While a drive's medium is out (`setMedium`, the script's
// "medium D out"; a CD drive without a disc is the same), every operation on
// it fails: open, read, write, seek, tell, flush, close (the stream is
// released anyway), find first/next, chdir, mkdir, rmdir, delete, rename,
// attributes, free space, the date of an open file. Asking for the current
// directory and selecting the drive don't touch the medium and still work.
// Before failing, the call asks the critical-error handler (vector 24h) with
// AH = 38h (bit 7 clear: a disk error; fail, retry and ignore allowed; bit 0
// set for a write), AL = the drive (0-based), DI = 0002h (drive not ready),
// and acts on its answer in AL: 0 ignore and 3 fail make the call fail with
// its usual failure result (DOS error 21, drive not ready, where a code is
// returned); 1 retry checks the medium again (the machine's safe point runs
// in between, so scripted events are applied), treated as fail after
// `kCriticalRetries` retries so that a handler that always retries cannot
// hang the program; 2 abort ends the program with exit code
// `kCriticalAbortCode`.
//
// Fault switch (tests). `failNth(letter, what, k)` makes the k-th call of
// one kind on a drive fail, counted from the call; k = 0 turns it off. The
// kinds, and the calls each counts (a call is counted when it has passed its
// own checks and is about to touch the disk, so that a call refused anyway,
// a writing call on a CD for one, is not counted):
//   Write      a block write through a stream (fwrite). It stores the
//              first half of its bytes (none without `keepHalf`) and sets
//              the stream's error, as a full disk does. Character and text
//              writes (fputc, fputs, fprintf) are not counted, but fail on
//              a stopped drive like the rest.
//   Close      a close (fclose), counted even with the medium out. The
//              stream is released anyway.
//   Rename     a rename (rename, int 21h 56h).
//   Delete     a file delete (remove, int 21h 41h).
//   OpenWrite  an open that creates, truncates or may write: fopen with
//              "w", "a", "r+", "w+" or "a+" (the layer has no other open).
//   MakeDir    mkdir, int 21h 39h.
//   RemoveDir  rmdir, int 21h 3Ah.
//   SetAttr    a change of attributes by a program (int 21h 4301h); the
//              test hook `setAttributes` is not counted.
//   SetTime    the setting of an open file's date and time (dosSetFileTime).
//   CdRead     on a CD drive only: an open for reading (fopen "r", "rb",
//              "rt"), a directory search (find first; find next reads what
//              find first took) and each host read of a stream (a buffer
//              fill or a large block read: what the CD speed model charges;
//              a read the stream's buffer holds does not count). Seeks,
//              closes, chdir, attributes, free space and file times do not
//              count. An open or a find first is counted whether or not the
//              medium is in; a read of a stream whose medium is out fails
//              before it reaches the drive and is not counted.
// A failing call of the kinds Write to SetTime changes nothing (but for the
// torn write); the rename, delete, writing open, mkdir, rmdir, attribute
// and time calls answer as a refused call does (5, access denied, or -1 /
// null). With `crash` the machine is taken as stopped at that point: every
// later write, close, rename, delete, writing open, mkdir, rmdir, attribute
// or time change on the drive fails too and changes nothing, until the next
// `failNth` on the drive. A failing CdRead instead takes the drive's medium
// out (as `setMedium(letter, false)` does): that call and every later one on
// the drive fail as with the disc out (the critical-error handler asked
// first), until the test puts the medium back with `setMedium(letter, true)`;
// `crash` and `keepHalf` don't apply to it, and a stopped drive does not
// stop its reads. `faultCalls` counts the calls of a kind on a drive since
// it was mounted (CdRead stays 0 on a hard disk), so that a test can stop a
// run at each of them.
//
// CD speed. Each host read on a CD drive (a run-time buffer fill or a large
// block read) charges the machine's clock: a per-call overhead, a seek time
// when the read does not start where the last read on that drive ended, and
// the bytes at the drive's rate. A seek of a stream away from that point
// charges the seek time at once (the following read then continues). Hard
// disks charge nothing. The real clock ignores charges.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/dosfile.h"
#include "pc/doshost.h"
#include "pc/dosmem.h"
#include "pc/dospath.h"
#include "pc/pc.h"

namespace pc {

class Machine;

enum class DriveKind { HardDisk, Cd };
// New kinds go at the end: the numbering is kept (scripts give it).
enum class DosFault { Write, Close, Rename, Delete, OpenWrite, MakeDir, RemoveDir, SetAttr, SetTime, CdRead };
inline constexpr int kDosFaultKinds = static_cast<int>(DosFault::CdRead) + 1;

struct CdSpeed {
    int64_t bytesPerSecond = 0;  // 0: no transfer time
    int64_t seekNanos = 0;
    int64_t perCallNanos = 0;
};

struct DosDrive {
    bool mounted = false;
    DriveKind kind = DriveKind::HardDisk;
    std::string root;                // host folder
    bool mediumIn = true;
    std::vector<std::string> cwd;    // current directory, components from the root
    CdSpeed speed;
    int64_t freeSpace = -1;          // set for tests; -1: the host's figure
    uint64_t bytesRead = 0;
    // Where the last read on the drive ended (the CD's read head).
    bool headKnown = false;
    uint64_t headDev = 0, headIno = 0;
    int64_t headPos = 0;
    // The fault switch: the kind counted, the calls left until the failing
    // one (0: off), whether it stops the drive, and whether it has.
    DosFault faultKind = DosFault::Write;
    uint32_t faultCountdown = 0;
    bool faultCrash = false;
    bool faultKeepsHalf = true;
    bool crashed = false;
    uint32_t calls[kDosFaultKinds] = {};  // by DosFault
};

// A directory search in progress (find first/next): the matches, taken when
// the search began.
struct DosSearch {
    int drive = 0;
    std::vector<FindData> results;
    size_t next = 0;
};

class Dos {
public:
    // A double-speed drive: 300 KB/s, 100 ms to seek, 0.2 ms per call.
    static constexpr CdSpeed kDoubleSpeedCd{307'200, 100'000'000, 200'000};
    // A CD drive as fast as a hard disk (the host option --fast-cd).
    static constexpr CdSpeed kFastCd{0, 0, 0};
    // Exit code of a program ended by the answer "abort" to a critical error
    // (2, the termination type DOS itself reports for such an end).
    static constexpr int kCriticalAbortCode = 2;
    static constexpr int kCriticalRetries = 100;
    // Directory searches kept at once (a program need not end its searches).
    static constexpr size_t kMaxSearches = 64;

    explicit Dos(Machine& machine);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // int 21h, all but 08h and 0Bh (the keyboard's): 0Eh 19h 36h 39h 3Ah 3Bh
    // 41h 43h 47h 48h 49h 4Ah 56h. Paths at regs.ptr; for 56h the new name
    // at ES:DI in low memory. Carry and AX = DOS error code on failure.
    void int21(Regs& regs);

    // ---- set-up and test hooks
    void mount(char letter, const std::string& hostRoot, DriveKind kind);
    void setMedium(char letter, bool in);
    void setCdSpeed(char letter, CdSpeed speed);
    void setFreeSpace(char letter, int64_t bytes);  // < 0: the host's figure
    void setLastDrive(int drives);                  // 0: max(5, highest mounted)
    void failNth(char letter, DosFault what, uint32_t k, bool crash = false, bool keepHalf = true);
    uint32_t faultCalls(char letter, DosFault what) const;
    // The hidden, system, archive and read-only bits of a file or directory
    // (a DOS path), kept beside the host file: 0 or a DOS error code.
    unsigned setAttributes(const std::string& dosPath, uint8_t attributes);
    void failMemory(bool fail) { memory_.failing = fail; }
    uint64_t criticalErrors() const { return criticalErrors_; }
    uint64_t bytesRead(char letter) const;
    size_t openFiles() const { return files_.size(); }

    // ---- drives (0-based)
    // The drive, or null when it is not mounted.
    DosDrive* drive(int number) {
        return (number >= 0 && number < 26 && drives_[number].mounted) ? &drives_[number] : nullptr;
    }
    const DosDrive* drive(int number) const {
        return (number >= 0 && number < 26 && drives_[number].mounted) ? &drives_[number] : nullptr;
    }
    int currentDrive() const { return current_; }
    // False (and nothing changes) when the drive is not mounted.
    bool selectDrive(int number);
    int logicalDrives() const;
    // A run-time drive number (1 = A:, 0 = current) as 0-based; -1 when not mounted.
    int driveFromOneBased(unsigned number) const;

    // ---- names
    // A DOS path as an absolute name: 0, 3 (a component that is not 8.3, too
    // long) or 15 (no such drive).
    unsigned parse(const char* path, DosName& name) const;
    // The host folder of the first `count` components: 0 or 3.
    unsigned hostFolder(const DosName& name, size_t count, std::string& folder) const;
    // Where a new entry of that name goes on the host: its folder (which
    // must exist) and the name in upper case.
    std::string newHostPath(const DosName& name) const;
    // The host entry of a name (the root folder for the root): 0, 2 (no such
    // entry) or 3 (its folder is missing).
    unsigned lookup(const DosName& name, HostEntry& entry) const;
    // The visible entry of a DOS name in a host folder. The folder's names
    // are kept from its last listing; a name found there is checked on the
    // host (the entry's data always come fresh), and a name not found, or
    // found but gone, lists the folder anew: what the host changed beside
    // the program is seen at the next miss.
    bool findEntry(const std::string& hostFolder, const std::string& dosName, HostEntry& entry) const;
    // A create, delete or rename of the host entry at that path: the names
    // kept of its folder, and of every folder at or below it, are dropped.
    void forgetNames(const std::string& hostPath);
    // DOS attributes of an entry: directory, read-only from the host's
    // permission (and for every file on a CD), archive for other files,
    // unless the attribute overlay gives the bits.
    uint8_t attributes(const DosName& name, const HostEntry& entry) const;
    void setOverlay(const DosName& name, uint8_t attributes);
    // A rename or a removal: the overlay of the name (and of what lies below it).
    void moveOverlay(const DosName& from, const DosName* to);

    // ---- medium
    // True when the drive's medium is in, after the critical-error handler
    // had its say when it is not (see above).
    bool ready(int drive, bool writing = false) {
        const DosDrive* d = this->drive(drive);
        return d != nullptr && (d->mediumIn || askWhenOut(drive, writing));
    }
    // True when this `what` call on the drive must fail (the fault switch);
    // counts the call. For CdRead, true when the call took the medium out
    // (the caller then asks `ready`). `stopped` answers only whether the
    // drive crashed.
    bool faults(int drive, DosFault what);
    bool stopped(int drive) const;
    // A failing write on the drive stores half its bytes.
    bool faultKeepsHalf(int drive) const;

    // ---- reads: counts the bytes and charges the CD model
    void accountRead(const File& file, int64_t offset, size_t bytes);
    // Writes and truncating opens through any stream so far: a stream's
    // read-ahead holds only while this is what it was when the bytes came in.
    uint64_t hostWrites = 0;
    void accountSeek(const File& file, int64_t offset);

    // ---- streams and searches
    File* adopt(std::unique_ptr<File> file);
    bool isOpen(const File* file) const {
        if (file != nullptr && file == lastOpen_) return true;
        if (file == nullptr || files_.count(file) == 0) return false;
        lastOpen_ = file;
        return true;
    }
    void release(File* file) {
        if (file == lastOpen_) lastOpen_ = nullptr;
        files_.erase(file);
    }
    uint32_t addSearch(DosSearch search);
    DosSearch* search(uint32_t id);
    void endSearch(uint32_t id) { searches_.erase(id); }

    DosMemory& memory() { return memory_; }
    Machine& machine() { return machine_; }

private:
    // The critical-error handler's say on a drive whose medium is out (the
    // rest of `ready`).
    bool askWhenOut(int drive, bool writing);
    int driveOfLetter(char letter) const;

    Machine& machine_;
    DosDrive drives_[26];
    int current_ = 2;
    bool driveSelected_ = false;  // a drive was selected: mounting no longer moves the current drive
    int lastDrive_ = 0;
    uint64_t criticalErrors_ = 0;
    std::map<std::string, uint8_t> overlay_;  // absolute DOS path -> attributes
    // Host folder -> (DOS name -> host name) of its last listing.
    mutable std::map<std::string, std::map<std::string, std::string>> names_;
    std::map<const File*, std::unique_ptr<File>> files_;
    mutable const File* lastOpen_ = nullptr;  // the stream isOpen found last (a stream of files_)
    std::map<uint32_t, DosSearch> searches_;
    uint32_t nextSearch_ = 1;
    DosMemory memory_;
};

// The entry of every pc:: call of the DOS part: the machine's safe point,
// then its DOS.
Dos& dosCall();

}  // namespace pc
