#include "setup/install/demofiles.h"

#include <cstring>
#include <vector>

#include "game/flight/pilot.h"
#include "pc/pc.h"
#include "setup/install/fileops.h"
#include "setup/install/instmenu.h"
#include "setup/install/marker.h"

namespace {

// The demo's folder on the CD, below its root.
constexpr const char* kCdDemoFolder = ":\\QENDEMO\\";
constexpr size_t kCompareBlock = 4096;

// The files the installer, the sound set-up and the game write into the
// install folder.
constexpr const char* kWrittenFiles[] = {"INSTALL.CFG", "CDROM.CFG", "KALIX.INI",   "KALIX.INN",   "KALIX.INO",   "OPTIONS.CFG",
                                         "OPTIONS.CFN", "OPTIONS.CFO", "FOPTION.CFG", "FOPTION.CFN", "FOPTION.CFO"};
// Extensions of the high-score files and their save copies.
constexpr const char* kScoreExtensions[] = {"HGH", "HGN", "HGO"};

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.find('.');
    return dot == std::string::npos ? std::string() : Upper(name.substr(dot + 1));
}

std::string StemOf(const std::string& name) { return name.substr(0, name.find('.')); }

bool IsLeftover(const std::string& name) {
    const std::string upper = Upper(name);
    return upper == kCopyTemporaryName || upper == kCopyAsideName;
}

// The two files hold the same bytes (false when either cannot be read).
bool SameBytes(const std::string& a, const std::string& b) {
    pc::File* x = pc::fopen(a.c_str(), "rb");
    if (x == nullptr) return false;
    pc::File* y = pc::fopen(b.c_str(), "rb");
    if (y == nullptr) {
        pc::fclose(x);
        return false;
    }
    bool same = true;
    std::vector<uint8_t> one(kCompareBlock), two(kCompareBlock);
    for (;;) {
        const size_t got = pc::fread(one.data(), 1, kCompareBlock, x);
        const size_t other = pc::fread(two.data(), 1, kCompareBlock, y);
        if (got != other || std::memcmp(one.data(), two.data(), got) != 0 || pc::ferror(x) != 0 ||
            pc::ferror(y) != 0) {
            same = false;
            break;
        }
        if (got < kCompareBlock) break;
    }
    pc::fclose(x);
    pc::fclose(y);
    return same;
}

struct Entry {
    std::string name;
    bool folder = false;
};

// Every entry of the folder but "." and "..", hidden and system ones too.
std::vector<Entry> EntriesOf(const std::string& folder) {
    std::vector<Entry> entries;
    pc::FindData find{};
    const std::string pattern = folder + "\\*.*";
    for (unsigned r = pc::dosFindFirst(pattern.c_str(), pc::A_HIDDEN | pc::A_SYSTEM | pc::A_SUBDIR, &find); r == 0;
         r = pc::dosFindNext(&find)) {
        if (std::strcmp(find.name, ".") == 0 || std::strcmp(find.name, "..") == 0) continue;
        entries.push_back(Entry{find.name, (find.attrib & pc::A_SUBDIR) != 0});
    }
    pc::dosFindClose(&find);
    return entries;
}

bool IsDataFolderName(const std::string& name) {
    for (const char* folder : kDataFolders)
        if (Upper(name) == folder) return true;
    return false;
}

// A file of a data directory: equal to the source's copy there, or a
// copy's leftover.
bool IsDemosDataFile(const std::string& folder, const std::string& name, const std::string& source) {
    return IsLeftover(name) || (!source.empty() && SameBytes(folder + "\\" + name, source + name));
}

bool IsDemosDataFolder(const std::string& folder, const std::string& name, const std::string& source) {
    if (!IsDataFolderName(name)) return false;
    const std::string path = folder + "\\" + name;
    const std::string from = source.empty() ? source : source + Upper(name) + "\\";
    for (const Entry& e : EntriesOf(path))
        if (e.folder || !IsDemosDataFile(path, e.name, from)) return false;
    return true;
}

bool IsScreenshot(const std::string& name) {
    const std::string upper = Upper(name);
    if (upper.size() < 11 || upper.compare(0, 6, "SCREEN") != 0 || ExtensionOf(upper) != "PCX") return false;
    const std::string number = StemOf(upper).substr(6);
    if (number.empty() || number.size() > 2) return false;
    for (char c : number)
        if (c < '0' || c > '9') return false;
    return true;
}

// A file the game, its sound set-up or the installer writes there.
bool IsWrittenFile(const std::string& name) {
    const std::string upper = Upper(name);
    for (const char* written : kWrittenFiles)
        if (upper == written) return true;
    for (const char* extension : kScoreExtensions)
        if (ExtensionOf(upper) == extension) return true;
    return IsScreenshot(upper);
}

// A pilot file, or a side copy of one.
bool IsPilotsFile(const std::string& folder, const std::string& name) {
    const std::string path = folder + "\\" + name;
    const std::string extension = ExtensionOf(name);
    if (extension == "KPL" || extension == "NEW" || extension == "OLD") return ReadsAsPilotFile(path.c_str());
    if (extension == "KPN" || extension == "KPO" || extension == "BAD") {
        const std::string pilot = folder + "\\" + StemOf(name) + ".KPL";
        return ReadsAsPilotFile(pilot.c_str()) || ReadsAsPilotFile(path.c_str());
    }
    return false;
}

// The folder shows that it is an install (see the header).
bool ShowsAnInstall(const std::string& folder, const std::string& source, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        if (e.folder) {
            if (IsDemosDataFolder(folder, e.name, source) && !EntriesOf(folder + "\\" + e.name).empty()) return true;
            continue;
        }
        if (IsLeftover(e.name)) return true;
        if (ExtensionOf(e.name) == "KPL" && ReadsAsPilotFile((folder + "\\" + e.name).c_str())) return true;
        if (!source.empty() && SameBytes(folder + "\\" + e.name, source + e.name)) return true;
    }
    return false;
}

bool IsDemosEntry(const std::string& folder, const Entry& e, const std::string& source, bool install) {
    if (e.folder) return IsDemosDataFolder(folder, e.name, source);
    if (IsLeftover(e.name) || IsPilotsFile(folder, e.name)) return true;
    if (!source.empty() && SameBytes(folder + "\\" + e.name, source + e.name)) return true;
    return install && IsWrittenFile(e.name);
}

}  // namespace

std::string DemoSourceFolder(const std::string& folder) {
    std::string current;
    const bool fromCd = RunningFromCd != 0 || CdDriveLetter == 0;
    if (fromCd && CanonicalDosPath(".", current) && !SameDosPath(current, folder))
        return current.size() == 3 ? current : current + "\\";
    if (CdDriveLetter == 0) return std::string();
    return std::string(1, static_cast<char>(CdDriveLetter >= 'a' ? CdDriveLetter - 'a' + 'A' : CdDriveLetter)) +
           kCdDemoFolder;
}

bool HoldsOnlyDemosFiles(const std::string& folder, const std::string& source) {
    const std::vector<Entry> entries = EntriesOf(folder);
    const bool install = ShowsAnInstall(folder, source, entries);
    for (const Entry& e : entries)
        if (!IsDemosEntry(folder, e, source, install)) return false;
    return true;
}

bool IsDemosFile(const std::string& folder, const std::string& name, const std::string& source) {
    const bool install = ShowsAnInstall(folder, source, EntriesOf(folder));
    return IsDemosEntry(folder, Entry{name, false}, source, install);
}

bool HoldsAnyDemosFile(const std::string& folder, const std::string& source) {
    const std::vector<Entry> entries = EntriesOf(folder);
    const bool install = ShowsAnInstall(folder, source, entries);
    for (const Entry& e : entries)
        if (IsDemosEntry(folder, e, source, install)) return true;
    return false;
}

int16_t DeleteDemosFiles(const std::string& folder, const std::string& source, int16_t show, bool dataOnly) {
    // Told apart before the first goes (a side copy is a pilot's by the
    // pilot file beside it), and deleted so that what shows the folder to
    // be an install goes last: the written files first, then the data
    // directories, then the pilots and the CD's copies. A file that stays
    // ends the deleting there, so that what is left still shows it.
    const std::vector<Entry> entries = EntriesOf(folder);
    const bool install = ShowsAnInstall(folder, source, entries);
    std::vector<std::string> written, shown;
    for (const Entry& e : entries) {
        if (e.folder || !IsDemosEntry(folder, e, source, install)) continue;
        const bool shows = IsLeftover(e.name) || IsPilotsFile(folder, e.name) || !IsWrittenFile(e.name);
        (shows ? shown : written).push_back(Upper(e.name));
    }
    const auto deleteAll = [&](const std::vector<std::string>& names) -> int16_t {
        const int16_t result = DeleteMatchingFilesExcept(
            (folder + "\\*.*").c_str(), show, [&](const std::string&, const std::string& file) {
                for (const std::string& name : names)
                    if (name == Upper(file)) return false;
                return true;
            });
        if (result != 0) return result;
        for (const std::string& name : names) {
            unsigned attributes = 0;
            if (pc::dosGetFileAttr((folder + "\\" + name).c_str(), &attributes) == 0) return kDemosFileStayed;
        }
        return 0;
    };
    if (!dataOnly) {
        if (const int16_t result = deleteAll(written)) return result;
    }
    for (const char* name : kDataFolders) {
        const std::string path = folder + "\\" + name;
        const std::string from = source.empty() ? source : source + name + "\\";
        const int16_t result = DeleteMatchingFilesExcept(
            (path + "\\*.*").c_str(), show,
            [&](const std::string&, const std::string& file) { return !IsDemosDataFile(path, file, from); });
        if (result != 0) return result;
        for (const Entry& e : EntriesOf(path))
            if (!e.folder && IsDemosDataFile(path, e.name, from)) return kDemosFileStayed;
        pc::rmdir(path.c_str());
    }
    if (dataOnly) return 0;
    return deleteAll(shown);
}
