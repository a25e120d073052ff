/*
 * Turns the save of an install-directory file into a write to a new copy followed by renames, and
 * repairs a save that was cut off between those renames. SaveInstallFile drives the whole path. It
 * names both copies through CopyName and SaveCopyName, lets FinishInterruptedSave settle any
 * leftover copies first, and then writes, checks and renames. FinishInterruptedSave judges the
 * copies: the new one counts only at the exact expected length, measured by InstallCopyLength. It
 * then hands the choice to FinishSaveFromCopies, which takes its pick from CopyThatFinishesSave.
 */
#include "game/flight/safesave.h"

#include "game/flight/flightfile.h"

namespace {

// The copies' extension: the first two letters of the file's own (upper
// case, '_' for a missing one) and `kind`.
std::string CopyName(const char* name, char kind) {
    const std::string file = name;
    const size_t dot = file.rfind('.');
    // A name without a dot gets an empty extension, and each missing letter becomes '_': "PILOT"
    // gives ".__N" and "a.c" gives ".C_N", so the copies are "PILOT.__N" and "a.C_N".
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    std::string copy = ".";
    for (size_t i = 0; i < 2; ++i) {
        char c = i < extension.size() ? extension[i] : '_';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        copy += c;
    }
    copy += kind;
    return SaveCopyName(name, copy.c_str());
}

}  // namespace

std::string SaveCopyName(const char* name, const char* extension) {
    std::string stem = name;
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    return stem + extension;
}

std::string NewCopyName(const char* name) { return CopyName(name, 'N'); }
std::string OldCopyName(const char* name) { return CopyName(name, 'O'); }

int64_t InstallCopyLength(const char* name) {
    // Any answer other than 1 counts as no copy, including a negative one from a disk that cannot
    // tell.
    if (FlightInstallFileThere(name) != 1) return -1;
    FlightFile file;
    if (OpenFlightInstallFile(file, name, "rb", 0) == 0) return -1;
    const int64_t length = FlightFileLength(file);
    CloseFileChecked(file);
    return length;
}

FinishingCopy CopyThatFinishesSave(bool freshIsOurs, bool oldIsOurs) {
    if (freshIsOurs) return FinishingCopy::Fresh;
    // Without a whole new copy (something cut it short afterwards) the old
    // one is the newest whole copy.
    return oldIsOurs ? FinishingCopy::Old : FinishingCopy::None;
}

void FinishSaveFromCopies(const char* name, const std::string& fresh, bool freshIsOurs, const std::string& old,
                          bool oldIsOurs) {
    // Only a file reported absent (0) is repaired; a negative answer leaves every file as it is.
    if (name == nullptr || name[0] == 0 || FlightInstallFileThere(name) != 0) return;
    switch (CopyThatFinishesSave(freshIsOurs, oldIsOurs)) {
        case FinishingCopy::Fresh:
            // A nonzero rename means success, and only then is the old copy removed, so a failed
            // rename keeps it for the next attempt.
            if (RenameFlightInstallFile(fresh.c_str(), name) != 0 && oldIsOurs) DeleteFlightInstallFile(old.c_str());
            break;
        case FinishingCopy::Old: RenameFlightInstallFile(old.c_str(), name); break;
        case FinishingCopy::None: break;
    }
}

void FinishInterruptedSave(const char* name, size_t size) {
    if (name == nullptr || name[0] == 0 || FlightInstallFileThere(name) != 0) return;
    const std::string fresh = NewCopyName(name), old = OldCopyName(name);
    // The new copy counts only at exactly the expected length. A missing copy gives -1 and never
    // matches, so a cut-short copy falls back to the old one.
    FinishSaveFromCopies(name, fresh, InstallCopyLength(fresh.c_str()) == static_cast<int64_t>(size), old,
                         FlightInstallFileThere(old.c_str()) == 1);
}

int16_t SaveInstallFile(const char* name, const void* data, size_t size) {
    if (name == nullptr || name[0] == 0) return 0;
    const std::string fresh = NewCopyName(name);
    const std::string old = OldCopyName(name);
    // Runs before the write because opening the new copy with "wb" would cut a whole leftover copy
    // to nothing.
    FinishInterruptedSave(name, size);
    const int16_t there = FlightInstallFileThere(name);
    // A negative answer means the disk cannot tell whether the file is there, so nothing is
    // written.
    if (there < 0) return 0;
    // The disk refused to finish the last save: its new copy is the newest.
    if (there == 0 && InstallCopyLength(fresh.c_str()) == static_cast<int64_t>(size)) return 0;

    FlightFile file;
    if (OpenFlightInstallFile(file, fresh.c_str(), "wb", 0) == 0) return 0;
    // An empty save writes nothing but still counts as written; a failed close also counts as a
    // failed write.
    bool written = size == 0 || WriteFileChecked(file, data, size, 1) == 1;
    if (CloseFileChecked(file) != 0) written = false;
    // The partial new copy is removed so that a later repair does not take it for the newest whole
    // copy.
    if (!written) {
        DeleteFlightInstallFile(fresh.c_str());
        return 0;
    }
    if (there == 1) {
        // An old copy still there is older than the file.
        DeleteFlightInstallFile(old.c_str());
        // If the file cannot be moved aside, it stays untouched as the valid copy and the new
        // bytes are dropped.
        if (RenameFlightInstallFile(name, old.c_str()) == 0) {
            DeleteFlightInstallFile(fresh.c_str());
            return 0;
        }
    }
    if (RenameFlightInstallFile(fresh.c_str(), name) == 0) {
        // The file was already moved to its old copy, so it is moved back before the new copy is
        // dropped.
        if (there == 1) RenameFlightInstallFile(old.c_str(), name);
        DeleteFlightInstallFile(fresh.c_str());
        return 0;
    }
    // Reached only after the new copy has taken the file's name, so the old copy is no longer
    // needed.
    DeleteFlightInstallFile(old.c_str());
    return 1;
}
