#include "setup/install/demofiles.h"

#include <cstring>
#include <map>

#include "game/flight/flightfile.h"
#include "game/flight/installnames.h"
#include "game/flight/pilot.h"
#include "game/flight/safesave.h"
#include "pc/pc.h"
#include "setup/install/dialog.h"
#include "setup/install/fileops.h"
#include "setup/install/instmenu.h"
#include "setup/install/marker.h"

namespace {

// The demo's folder on the CD, below its root.
constexpr const char* kCdDemoFolder = ":\\QENDEMO\\";
constexpr const char* kReadMe = kReadMeFileName;

std::string StemOf(const std::string& name) { return name.substr(0, name.find('.')); }

bool IsLeftover(const std::string& name) {
    const std::string upper = UpperName(name);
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
        if (UpperName(name) == folder) return true;
    return false;
}

// Compares the folder's files with the source's copies, each once, the
// progress box naming the file while it is read.
class SourceCompare {
public:
    SourceCompare(const std::string& source, CheckProgress progress) : source_(source), progress_(progress) {}
    // The file (a path below `folder`, its name relative to the source)
    // equals the source's copy.
    bool same(const std::string& folder, const std::string& relative) { return sameAs(folder, relative, relative); }
    // The file equals the source's copy of another name.
    bool sameAs(const std::string& folder, const std::string& relative, const std::string& sourceName) {
        if (source_.empty()) return false;
        const std::string key = relative + "=" + sourceName;
        const auto known = results_.find(key);
        if (known != results_.end()) return known->second;
        const std::string path = folder + "\\" + relative;
        if (progress_ == CheckProgress::Shown) DrawProgressBox(("Checking " + path).c_str());
        const bool equal = SameFileBytes(path, source_ + sourceName);
        results_[key] = equal;
        return equal;
    }

private:
    std::string source_;
    CheckProgress progress_;
    std::map<std::string, bool> results_;
};

// What a data directory holds, sorted as ClassifyFolder sorts the folder's
// own files, before the proof decides whose they are.
struct DataFolder {
    std::string name;                         // upper case
    std::vector<std::string> equal, leftovers;  // relative to the install folder
    std::vector<std::string> sourceNamed;       // other files under a name the source holds there
    std::vector<std::string> other;             // anything else (a folder with a trailing "\")
};

// `proven`: whether the folder holds the install's own file set, without
// which a name the source holds tells nothing.
DataFolder ReadDataFolder(const std::string& folder, const std::string& name, const std::string& source,
                          bool proven, SourceCompare& compare) {
    DataFolder data;
    data.name = UpperName(name);
    for (const Entry& e : EntriesOf(folder + "\\" + name)) {
        const std::string relative = data.name + "\\" + e.name;
        if (e.folder) data.other.push_back(relative + "\\");
        else if (IsLeftover(e.name)) data.leftovers.push_back(relative);
        else if (compare.same(folder, relative)) data.equal.push_back(relative);
        else if (proven && DosPathExists(source + relative)) data.sourceNamed.push_back(relative);
        else data.other.push_back(relative);
    }
    return data;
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

namespace {

// The CD prompt: the texts of the game's own.
constexpr const char* kReinsertCdLine1 = "Please reinsert Vornax";
constexpr const char* kReinsertCdLine2 = "CD into CD-ROM drive.";
constexpr const char* kRetryLabel = "RETRY";
constexpr const char* kFailLabel = "FAIL";

bool AskForCdDefault() {
    return ShowQuestionBox(kReinsertCdLine1, kReinsertCdLine2, kRetryLabel, kFailLabel) == 1;
}
CdPrompt cdPrompt = AskForCdDefault;

}  // namespace

void SetCdPrompt(CdPrompt prompt) { cdPrompt = prompt != nullptr ? prompt : AskForCdDefault; }

bool EnsureSourceReadable(const std::string& source) {
    bool asked = false;
    while (!SourceReadable(source)) {
        if (source.empty() || !cdPrompt()) return false;
        asked = true;
    }
    // The CD back: where it is, and whether the installer runs from it, is
    // told again.
    if (asked) LookForCd();
    return true;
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

namespace {

// ClassifyFolder's proof (demofiles.h): `proof` receives the names that
// prove it (the pilot files, then the read-me), which go last.
bool HoldsInstallSet(const std::string& folder, const std::string& source, FolderRecord record,
                     SourceCompare& compare, std::vector<std::string>& proof) {
    const bool recorded = record == FolderRecord::Named;
    proof.clear();
    if (source.empty()) return false;
    std::string readMe;
    if (DosPathExists(folder + "\\" + kReadMe)) {
        if (compare.same(folder, kReadMe)) readMe = kReadMe;
    } else {
        for (const char* leftover : {kCopyAsideName, kCopyTemporaryName})
            if (readMe.empty() && compare.sameAs(folder, leftover, kReadMe)) readMe = leftover;
    }
    if (readMe.empty() && !recorded) return false;
    pc::FindData find{};
    for (unsigned r = pc::dosFindFirst((source + "*.KPL").c_str(), pc::A_NORMAL, &find); r == 0;
         r = pc::dosFindNext(&find)) {
        const std::string pilot = find.name;
        if (recorded) {
            // The pilot the game reads there, judged as the game judges it.
            const PilotFileJudgement read = JudgePilotFile(folder + "\\" + pilot);
            if (read.state == PilotFileState::Read) proof.push_back(UpperName(read.copy.substr(folder.size() + 1)));
            continue;
        }
        for (const std::string& name : {pilot, NewCopyName(pilot.c_str()), OldCopyName(pilot.c_str())})
            if (ReadsAsPilotFile((folder + "\\" + name).c_str())) proof.push_back(UpperName(name));
    }
    pc::dosFindClose(&find);
    // Without the source's pilots listed (the source taken out meanwhile)
    // nothing is proven.
    if (proof.empty() && (!recorded || readMe.empty() || !SourceReadable(source))) return false;
    if (!readMe.empty()) proof.push_back(readMe);
    return true;
}

// The name is that of a damaged pilot set aside ("<pilot>.BAD") for one of
// the source's pilots: in a proven folder the demo's whatever stands beside
// it (the installer's repair and the game's own keep one there, and either
// may have stopped before a pilot file was in its place again).
bool IsSourcePilotAside(const std::string& source, const std::string& name) {
    return ExtensionOf(name) == UpperName(kPilotAsideExtension) &&
           DosPathExists(source + StemOf(name) + kPilotFileExtension);
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (UpperName(n) == UpperName(name)) return true;
    return false;
}

// A data directory's files, `demos` of them the demo's and the rest the
// user's: the directory is the demo's (emptied, then removed) where some of
// the demo's files are in it, or, in a proven folder (`proven`), where it
// is empty (what an uninstall stopped on its way leaves); any other is the
// user's.
void TakeDataFolder(const DataFolder& data, const std::vector<std::string>& demos, bool proven,
                    FolderContents& contents) {
    std::vector<std::string> users;
    for (const auto* list : {&data.equal, &data.leftovers, &data.sourceNamed, &data.other})
        for (const std::string& file : *list)
            if (!Listed(demos, file)) users.push_back(file);
    contents.data.insert(contents.data.end(), demos.begin(), demos.end());
    contents.foreign.insert(contents.foreign.end(), users.begin(), users.end());
    if (!demos.empty() || (proven && users.empty())) contents.dataFolders.push_back(data.name);
    else if (users.empty()) contents.foreign.push_back(data.name + "\\");
}

}  // namespace

FolderRecord NamedByRecord(const std::string& folder) {
    for (const bool pending : {false, true}) {
        char line[kMarkerLineSize];
        if (pending) ReadPendingMarker(line);
        else ReadInstallMarker(line);
        if (line[0] != 0 && SameMarkerPath(line, folder.c_str())) return FolderRecord::Named;
    }
    return FolderRecord::None;
}

FolderContents ClassifyFolder(const std::string& folder, const std::string& source, FolderRecord record,
                              CheckProgress progress) {
    FolderContents contents;
    SourceCompare compare(source, progress);
    std::vector<std::string> proof;
    contents.proven = HoldsInstallSet(folder, source, record, compare, proof);
    // The files that are the demo's only in a proven install (the written
    // names, the pilots of its own and their copies, the other files under
    // a name the source holds), those equal to the source's, the copy's
    // leftovers, and the rest.
    std::vector<std::string> byProof, equal, leftovers, other;
    std::vector<DataFolder> dataFolders;
    for (const Entry& e : EntriesOf(folder)) {
        const std::string& name = e.name;
        if (e.folder) {
            if (IsDataFolderName(name)) dataFolders.push_back(ReadDataFolder(folder, name, source, contents.proven, compare));
            else contents.foreign.push_back(name + "\\");
            continue;
        }
        if (Listed(proof, name)) continue;
        if (IsLeftover(name)) {
            leftovers.push_back(name);
            continue;
        }
        if (compare.same(folder, name)) {
            equal.push_back(name);
            continue;
        }
        const std::string path = folder + "\\" + name;
        bool demos = false;
        switch (ClassifyInstallName(name)) {
            case InstallNameKind::Written: demos = true; break;
            case InstallNameKind::IfPilot: demos = ReadsAsPilotFile(path.c_str()); break;
            case InstallNameKind::IfPilotsCopy: demos = ReadsAsPilotsEarlierCopy(path.c_str()); break;
            case InstallNameKind::IfPilotBeside:
                demos = ReadsAsPilotFile((folder + "\\" + StemOf(name) + kPilotFileExtension).c_str());
                break;
            case InstallNameKind::Other: break;
        }
        if (!demos && contents.proven && (DosPathExists(source + name) || IsSourcePilotAside(source, name)))
            demos = true;
        (demos ? byProof : other).push_back(name);
    }
    if (contents.proven) {
        // Everything the proof does not hold up goes first, the proof last,
        // so that a stop on the way leaves a folder that still shows what
        // is the demo's. The data directories are the demo's, each removed
        // once emptied of the demo's files.
        contents.written = byProof;
        for (const DataFolder& data : dataFolders) {
            std::vector<std::string> demos = data.equal;
            demos.insert(demos.end(), data.leftovers.begin(), data.leftovers.end());
            demos.insert(demos.end(), data.sourceNamed.begin(), data.sourceNamed.end());
            TakeDataFolder(data, demos, true, contents);
        }
        contents.shown = leftovers;
        contents.shown.insert(contents.shown.end(), equal.begin(), equal.end());
        contents.shown.insert(contents.shown.end(), proof.begin(), proof.end());
        contents.installsOwn = true;
    } else {
        // Elsewhere only the source's copies are the demo's, with the
        // copy's leftovers (the folder's and its data directories') where
        // the folder holds nothing else (a copy that stopped); the rest is
        // someone else's, whatever its name.
        bool unfinishedCopy = byProof.empty() && other.empty() && contents.foreign.empty();
        for (const DataFolder& data : dataFolders)
            unfinishedCopy = unfinishedCopy && data.sourceNamed.empty() && data.other.empty() &&
                             !(data.equal.empty() && data.leftovers.empty());
        contents.shown = equal;
        std::vector<std::string>& into = unfinishedCopy ? contents.shown : other;
        into.insert(into.end(), leftovers.begin(), leftovers.end());
        contents.foreign.insert(contents.foreign.end(), byProof.begin(), byProof.end());
        contents.installsOwn = !equal.empty();
        // A copy fills the folder before its data directories: their
        // leftovers are a copy's only beside the source's copies there.
        for (const DataFolder& data : dataFolders) {
            std::vector<std::string> demos = data.equal;
            if (unfinishedCopy && !equal.empty())
                demos.insert(demos.end(), data.leftovers.begin(), data.leftovers.end());
            TakeDataFolder(data, demos, false, contents);
            contents.installsOwn = contents.installsOwn || !data.equal.empty();
        }
    }
    contents.foreign.insert(contents.foreign.end(), other.begin(), other.end());
    return contents;
}

RecordState StateOfRecord(const std::string& path, bool pending) {
    if (path.empty()) return RecordState::None;
    if (!IsDirectory(path)) return RecordState::Gone;
    if (InstallFilesInPlace(path, 0)) return RecordState::Install;
    const FolderContents contents = ClassifyFolder(path, DemoSourceFolder(path), FolderRecord::Named);
    if (pending && (contents.foreign.empty() || contents.installsOwn)) return RecordState::Unfinished;
    if (contents.proven) return RecordState::Changed;
    if (contents.anyDemos() && contents.foreign.empty()) return RecordState::OnlyDemos;
    return RecordState::NoInstall;
}

bool HoldsOnlyDemosFiles(const std::string& folder, const std::string& source) {
    return ClassifyFolder(folder, source, NamedByRecord(folder)).foreign.empty();
}

bool InstallFilesInPlace(const std::string& path, int folders) { return FilesInPlace(path, folders, false); }

bool FilesInPlace(const std::string& path, int folders, bool presenceWithoutSource) {
    if (DosPathExists(path + "\\" + kCopyAsideName)) return false;
    const std::string source = DemoSourceFolder(path);
    // Without the source (by presence): the read-me and a pilot file are
    // there (or the copy of its save that the game reads in its place).
    if (presenceWithoutSource && !SourceReadable(source)) {
        bool pilot = false;
        const std::string pilots = std::string("*") + kPilotFileExtension;
        for (const std::string& wildcard : {pilots, NewCopyName(pilots.c_str()), OldCopyName(pilots.c_str())}) {
            pc::FindData find{};
            for (unsigned r = pc::dosFindFirst((path + "\\" + wildcard).c_str(), pc::A_NORMAL, &find);
                 r == 0 && !pilot; r = pc::dosFindNext(&find))
                pilot = PilotInPlace(path + "\\" + StemOf(find.name) + kPilotFileExtension);
            pc::dosFindClose(&find);
        }
        return pilot && DosPathExists(path + "\\" + kReadMe);
    }
    if (source.empty()) return false;
    // Each match of the source's wildcard under its name in the target:
    // equal to it when `equal`, else there; a pilot file reading as one.
    // The source taken out meanwhile tells nothing (or, by presence, the
    // file's being there does); a `required` wildcard lists at least one
    // file, since a listing of a source that is not there finds none.
    const auto inPlace = [&](const std::string& wildcard, const std::string& target, bool equal, bool required) {
        const std::string from = source + wildcard.substr(0, wildcard.find_last_of('\\') + 1);
        pc::FindData find{};
        unsigned r = pc::dosFindFirst((source + wildcard).c_str(), pc::A_NORMAL, &find);
        bool whole = r == 0 || !required || presenceWithoutSource;
        for (; r == 0 && whole; r = pc::dosFindNext(&find)) {
            const std::string file = target + "\\" + find.name;
            if (ExtensionOf(find.name) == UpperName(kPilotFileExtension)) whole = PilotInPlace(file);
            else if (equal) {
                whole = SameFileBytes(file, from + find.name);
                if (!whole && presenceWithoutSource && ListedFileSize(from + find.name) < 0) whole = DosPathExists(file);
            } else {
                whole = DosPathExists(file);
            }
        }
        pc::dosFindClose(&find);
        return whole;
    };
    if (!inPlace("*.KPL", path, false, true) || !DosPathExists(path + "\\" + kReadMe) || !inPlace(kReadMe, path, true, true))
        return false;
    for (const char* wildcard : {"*.exe", "*.fnt", "*.dat", "*.pac"})
        if (folders != 0 && !inPlace(wildcard, path, false, false)) return false;
    for (int k = 0; k < folders; ++k) {
        const std::string folder = path + "\\" + kDataFolders[k];
        if (DosPathExists(folder + "\\" + kCopyAsideName)) return false;
        if (!inPlace(std::string(kDataFolders[k]) + "\\*.*", folder, false, false)) return false;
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
                         std::string* stayed, bool* keptUnlisted) {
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
        // An emptied directory the drive would not let go is asked once
        // more. One that still stays, listing nothing, on a drive that takes
        // no changes ends it before the files that show the folder to be an
        // install go, so that the next uninstall finishes; where the drive
        // takes changes it holds what DOS cannot list, and stays with it.
        const std::string directory = folder + "\\" + name;
        pc::rmdir(directory.c_str());
        const auto staysEmpty = [&] { return IsDirectory(directory) && EntriesOf(directory).empty(); };
        if (staysEmpty()) pc::rmdir(directory.c_str());
        if (staysEmpty()) {
            if (!FolderTakesChanges(directory)) {
                if (stayed != nullptr) *stayed = name;
                return kFileStayed;
            }
            if (keptUnlisted != nullptr) *keptUnlisted = true;
        }
    }
    if (dataOnly) return 0;
    return DeleteNamedFiles(folder, contents.shown, show, stayed);
}
