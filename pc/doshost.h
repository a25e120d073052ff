// The host side of the DOS namespace: a host folder seen as a DOS
// directory. Only regular files and folders whose host names fit 8.3 are
// visible; symbolic links and every other kind of entry are not (they are
// never followed). Host names are matched without regard to case; when two
// host names differ only in case, the one that sorts first is the visible one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct HostEntry {
    std::string dosName;   // upper-case 8.3
    std::string hostName;  // as the host spells it
    std::string hostPath;  // folder + '/' + host name
    bool isDir = false;
    uint64_t size = 0;
    int64_t mtime = 0;     // seconds since 1970
    bool writable = true;  // the host lets its owner write it
};

// The visible entries of a host folder, in DOS name order. Empty when the
// folder cannot be read.
std::vector<HostEntry> listHostDir(const std::string& hostDir);
// The visible entry of that DOS name (upper case) in a host folder.
bool findHostEntry(const std::string& hostDir, const std::string& dosName, HostEntry& entry);
// The host entry at a path known from a listing, as the listing gives it
// (never followed): false when it is gone or no longer a file or folder.
bool statHostEntry(const std::string& hostPath, HostEntry& entry);
// The host folder's own data (for "." and "..", and the root, which may be
// a link the host was given).
bool statHostDir(const std::string& hostDir, HostEntry& entry);

// A host time as DOS packs it (local time; clamped to 1980..2107).
void packDosTime(int64_t seconds, uint16_t& date, uint16_t& time);

// Size and free space of the file system that holds a host folder.
bool hostDiskSpace(const std::string& hostDir, uint64_t& total, uint64_t& available);

}  // namespace pc
