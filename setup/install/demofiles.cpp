#include "setup/install/demofiles.h"

#include <cstring>
#include <map>

#include "game/flight/installnames.h"
#include "game/flight/pilot.h"
#include "pc/pc.h"
#include "setup/install/fileops.h"
#include "setup/install/instmenu.h"
#include "setup/install/marker.h"

namespace {

// The demo's folder on the CD, below its root.
constexpr const char* kCdDemoFolder = ":\\QENDEMO\\";
constexpr const char* kReadMe = "READ.ME";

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

struct Entry {
    std::string name;
    bool folder = false;
};

// Every entry of the folder but "." and "..", hidden, system and read-only
// ones too.
std::vector<Entry> EntriesOf(const std::string& folder) {
    std::vector<Entry> entries;
    pc::FindData find{};
    const std::string pattern = folder + "\\*.*";
    for (unsigned r = pc::dosFindFirst(pattern.c_str(), pc::A_HIDDEN | pc::A_SYSTEM | pc::A_SUBDIR | pc::A_RDONLY,
                                       &find);
         r == 0; r = pc::dosFindNext(&find)) {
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

// Compares the folder's files with the source's copies, each once, the
// progress box naming the file while it is read.
class SourceCompare {
public:
    SourceCompare(const std::string& source, int16_t show) : source_(source), show_(show) {}
    // The file (a path below `folder`, its name relative to the source)
    // equals the source's copy.
    bool same(const std::string& folder, const std::string& relative) {
        if (source_.empty()) return false;
        const auto known = results_.find(relative);
        if (known != results_.end()) return known->second;
        const std::string path = folder + "\\" + relative;
        if (show_ != 0) DrawProgressBox(("Checking " + path).c_str());
        const bool equal = SameFileBytes(path, source_ + relative);
        results_[relative] = equal;
        return equal;
    }

private:
    std::string source_;
    int16_t show_;
    std::map<std::string, bool> results_;
};

// A data directory's files: the source's copies in the directory of its
// name and a copy's leftovers are the demo's, anything else is not.
void DataFolderFiles(const std::string& folder, const std::string& name, SourceCompare& compare,
                     FolderContents& contents) {
    const std::string path = folder + "\\" + name;
    for (const Entry& e : EntriesOf(path)) {
        const std::string relative = Upper(name) + "\\" + e.name;
        if (e.folder) contents.foreign.push_back(relative + "\\");
        else if (IsLeftover(e.name) || compare.same(folder, relative)) contents.data.push_back(relative);
        else contents.foreign.push_back(relative);
    }
    contents.dataFolders.push_back(Upper(name));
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

bool SourceReadable(const std::string& source) {
    if (source.empty()) return false;
    pc::File* file = pc::fopen((source + kReadMe).c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t byte = 0;
    const bool read = pc::fread(&byte, 1, 1, file) == 1 && pc::ferror(file) == 0;
    pc::fclose(file);
    return read;
}

FolderContents ClassifyFolder(const std::string& folder, const std::string& source, int16_t show) {
    FolderContents contents;
    SourceCompare compare(source, show);
    const std::vector<Entry> entries = EntriesOf(folder);
    // What shows the folder to be an install, and where each entry goes.
    bool install = false;
    std::vector<std::string> written, other;
    for (const Entry& e : entries) {
        const std::string name = e.name;
        if (e.folder) {
            if (IsDataFolderName(name)) {
                const size_t before = contents.data.size();
                DataFolderFiles(folder, name, compare, contents);
                install = install || contents.data.size() > before;
            } else {
                contents.foreign.push_back(name + "\\");
            }
            continue;
        }
        const std::string path = folder + "\\" + name;
        switch (ClassifyInstallName(name)) {
            case InstallNameKind::Written:
                if (IsLeftover(name)) {
                    install = true;
                    contents.installsOwn = true;
                    contents.shown.push_back(name);
                } else {
                    written.push_back(name);
                }
                continue;
            case InstallNameKind::IfPilot:
                if (ReadsAsPilotFile(path.c_str())) {
                    install = install || ExtensionOf(name) == "KPL";
                    // One of the source's pilots.
                    if (!source.empty() && ExtensionOf(name) == "KPL" && ListedFileSize(source + name) >= 0)
                        contents.installsOwn = true;
                    contents.shown.push_back(name);
                    continue;
                }
                break;
            case InstallNameKind::IfPilotBeside: {
                const std::string pilot = folder + "\\" + StemOf(name) + kPilotFileExtension;
                if (ReadsAsPilotFile(pilot.c_str())) {
                    contents.written.push_back(name);
                    continue;
                }
                break;
            }
            case InstallNameKind::Other: break;
        }
        if (compare.same(folder, name)) {
            install = true;
            contents.installsOwn = true;
            contents.shown.push_back(name);
        } else {
            other.push_back(name);
        }
    }
    // The written names are the demo's only in a folder that shows it is an
    // install.
    for (const std::string& name : written) (install ? contents.written : contents.foreign).push_back(name);
    contents.foreign.insert(contents.foreign.end(), other.begin(), other.end());
    return contents;
}

RecordState StateOfRecord(const std::string& path, bool pending) {
    if (path.empty()) return RecordState::None;
    if (!IsDirectory(path)) return RecordState::Gone;
    if (InstallFilesInPlace(path, 0)) return RecordState::Install;
    const FolderContents contents = ClassifyFolder(path, DemoSourceFolder(path));
    if (pending && (contents.foreign.empty() || contents.installsOwn)) return RecordState::Unfinished;
    if (contents.anyDemos() && contents.foreign.empty()) return RecordState::OnlyDemos;
    return RecordState::NoInstall;
}

bool HoldsOnlyDemosFiles(const std::string& folder, const std::string& source) {
    return ClassifyFolder(folder, source).foreign.empty();
}

bool HoldsAnyDemosFile(const std::string& folder, const std::string& source) {
    return ClassifyFolder(folder, source).anyDemos();
}

bool InstallFilesInPlace(const std::string& path, int folders) {
    if (Exists(path + "\\" + kCopyAsideName)) return false;
    const std::string source = DemoSourceFolder(path);
    // Without the source: the read-me and a pilot file.
    if (source.empty()) {
        pc::FindData find{};
        bool pilot = false;
        for (unsigned r = pc::dosFindFirst((path + "\\*.KPL").c_str(), pc::A_NORMAL, &find); r == 0 && !pilot;
             r = pc::dosFindNext(&find))
            pilot = ReadsAsPilotFile((path + "\\" + find.name).c_str());
        pc::dosFindClose(&find);
        return pilot && Exists(path + "\\" + kReadMe);
    }
    // Each match of the source's wildcard under its name in the target:
    // equal to it when `equal` and the source is listed (the CD is in), else
    // there; a pilot file reading as one.
    const auto inPlace = [&](const std::string& wildcard, const std::string& target, bool equal) {
        const std::string from = source + wildcard.substr(0, wildcard.find_last_of('\\') + 1);
        pc::FindData find{};
        bool whole = true;
        for (unsigned r = pc::dosFindFirst((source + wildcard).c_str(), pc::A_NORMAL, &find); r == 0 && whole;
             r = pc::dosFindNext(&find)) {
            const std::string file = target + "\\" + find.name;
            if (ExtensionOf(find.name) == "KPL") whole = ReadsAsPilotFile(file.c_str());
            else if (equal && ListedFileSize(from + find.name) >= 0) {
                whole = SameFileBytes(file, from + find.name);
                // The CD taken out meanwhile tells nothing: the file's being
                // there does.
                if (!whole && ListedFileSize(from + find.name) < 0) whole = Exists(file);
            } else {
                whole = Exists(file);
            }
        }
        pc::dosFindClose(&find);
        return whole;
    };
    if (!inPlace("*.KPL", path, false) || !Exists(path + "\\" + kReadMe) || !inPlace(kReadMe, path, true))
        return false;
    if (folders == 0) return true;
    for (const char* wildcard : {"*.exe", "*.fnt", "*.dat", "*.pac"})
        if (!inPlace(wildcard, path, false)) return false;
    for (int k = 0; k < folders; ++k) {
        const std::string folder = path + "\\" + kDataFolders[k];
        if (Exists(folder + "\\" + kCopyAsideName)) return false;
        if (!inPlace(std::string(kDataFolders[k]) + "\\*.*", folder, false)) return false;
    }
    return true;
}

bool IsInstallFolder(const std::string& path) { return IsDirectory(path) && InstallFilesInPlace(path, 0); }

std::string FirstUndeletableFile(const std::string& folder, const FolderContents& contents) {
    for (const std::vector<std::string>* list : {&contents.written, &contents.data, &contents.shown})
        for (const std::string& name : *list) {
            unsigned attributes = 0;
            if (pc::dosGetFileAttr((folder + "\\" + name).c_str(), &attributes) == 0 &&
                (attributes & pc::A_RDONLY) != 0)
                return name;
        }
    return std::string();
}

int16_t DeleteDemosFiles(const std::string& folder, const FolderContents& contents, int16_t show, bool dataOnly,
                         std::string* stayed) {
    if (!dataOnly) {
        if (const int16_t result = DeleteNamedFiles(folder, contents.written, show, stayed)) return result;
    }
    for (const char* name : kDataFolders) {
        bool ours = false;
        for (const std::string& f : contents.dataFolders) ours = ours || f == name;
        if (!ours) continue;
        std::vector<std::string> files;
        for (const std::string& file : contents.data)
            if (file.compare(0, std::strlen(name) + 1, std::string(name) + "\\") == 0) files.push_back(file);
        if (const int16_t result = DeleteNamedFiles(folder, files, show, stayed)) return result;
        pc::rmdir((folder + "\\" + name).c_str());
    }
    if (dataOnly) return 0;
    return DeleteNamedFiles(folder, contents.shown, show, stayed);
}
