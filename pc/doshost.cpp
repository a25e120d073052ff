/*
 * Presents host folders as DOS directories. listHostDir reads a folder and keeps the entries whose
 * names fit 8.3 and that lstat reports as regular files or folders. It sorts them by upper-case
 * DOS name and keeps one host spelling per DOS name, and findHostEntry searches that listing.
 * statEntry serves both the listing and the single-path lookups, and follows a link only when
 * asked to for a folder. packDosTime and hostDiskSpace turn host times and file system sizes into
 * DOS terms.
 */
#include "pc/doshost.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <ctime>

#include "pc/dospath.h"

namespace pc {

namespace {

// `follow`: only for folders the DOS side reached already (a drive's root
// may be a link the host was given).
bool statEntry(const std::string& path, HostEntry& entry, bool follow) {
    struct stat st;
    // lstat reports a link as a link rather than its target, so the check below rejects it and
    // links never appear in a listing.
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    entry.hostPath = path;
    entry.isDir = S_ISDIR(st.st_mode);
    entry.size = entry.isDir ? 0 : static_cast<uint64_t>(st.st_size);
    entry.mtime = static_cast<int64_t>(st.st_mtime);
    entry.writable = (st.st_mode & S_IWUSR) != 0;
    return true;
}

}  // namespace

std::vector<HostEntry> listHostDir(const std::string& hostDir) {
    std::vector<HostEntry> entries;
    DIR* dir = ::opendir(hostDir.c_str());
    if (dir == nullptr) return entries;
    while (const dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (!fitsDosName(name)) continue;
        HostEntry e;
        if (!statEntry(hostDir + "/" + name, e, false)) continue;
        e.hostName = name;
        e.dosName = dosUpper(name);
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    // Ties on dosName are broken by host spelling, so std::unique below, which keeps the first of
    // each run, keeps the lowest host name; for example "Readme.txt" wins over "readme.txt"
    // because 'R' sorts before 'r'.
    std::sort(entries.begin(), entries.end(), [](const HostEntry& a, const HostEntry& b) {
        return a.dosName != b.dosName ? a.dosName < b.dosName : a.hostName < b.hostName;
    });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const HostEntry& a, const HostEntry& b) { return a.dosName == b.dosName; }),
                  entries.end());
    return entries;
}

bool findHostEntry(const std::string& hostDir, const std::string& dosName, HostEntry& entry) {
    // Every lookup lists and sorts the whole folder, so a host name that differs only in case from
    // the visible one is reached only as that visible entry.
    for (HostEntry& e : listHostDir(hostDir)) {
        if (e.dosName == dosName) {
            entry = std::move(e);
            return true;
        }
    }
    return false;
}

bool statHostEntry(const std::string& hostPath, HostEntry& entry) { return statEntry(hostPath, entry, false); }

bool statHostDir(const std::string& hostDir, HostEntry& entry) {
    return statEntry(hostDir, entry, true) && entry.isDir;
}

void packDosTime(int64_t seconds, uint16_t& date, uint16_t& time) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // tm_year counts from 1900, so 80 is 1980, the first year the DOS date field can hold; earlier
    // times and conversion failures give 1 January 1980 00:00.
    if (::localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
        date = (1 << 5) | 1;  // 1 January 1980
        time = 0;
        return;
    }
    // The year field has 7 bits, years 0..127 after 1980, so anything past 2107 becomes 31
    // December 2107 23:59:58 (the seconds field counts two-second steps, 29 meaning 58).
    if (tm.tm_year > 80 + 127) {
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    // Example: 15 March 1995 gives year 15, month 3, day 15, so date = (15<<9)|(3<<5)|15 =
    // 7680+96+15 = 7791; seconds are halved, so 37 s is stored as 18.
    date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

bool hostDiskSpace(const std::string& hostDir, uint64_t& total, uint64_t& available) {
    struct statvfs vfs;
    if (::statvfs(hostDir.c_str(), &vfs) != 0) return false;
    // f_blocks and f_bavail both count in units of f_frsize; f_bavail is the space an unprivileged
    // user may still use.
    total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    available = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return true;
}

}  // namespace pc
