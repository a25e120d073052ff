#include "game/flight/safesave.h"

#include "game/flight/flightfile.h"

namespace {

constexpr const char* kNewCopy = ".NEW";
constexpr const char* kOldCopy = ".OLD";

// The length of a file of the install directory; -1 when it is not there
// or cannot be opened.
int64_t CopyLength(const char* name) {
    if (FlightInstallFileThere(name) != 1) return -1;
    FlightFile file;
    if (OpenFlightInstallFile(file, name, "rb", 0) == 0) return -1;
    const int64_t length = FlightFileLength(file);
    CloseFileChecked(file);
    return length;
}

}  // namespace

std::string SaveCopyName(const char* name, const char* extension) {
    std::string stem = name;
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    return stem + extension;
}

void FinishInterruptedSave(const char* name, size_t size) {
    if (name == nullptr || name[0] == 0 || FlightInstallFileThere(name) != 0) return;
    const std::string fresh = SaveCopyName(name, kNewCopy);
    const std::string old = SaveCopyName(name, kOldCopy);
    const int64_t freshLength = CopyLength(fresh.c_str());
    if (freshLength == static_cast<int64_t>(size)) {
        if (RenameFlightInstallFile(fresh.c_str(), name) != 0) DeleteFlightInstallFile(old.c_str());
        return;
    }
    // Without a whole .NEW (something cut it short afterwards) the .OLD is
    // the newest whole copy.
    if (FlightInstallFileThere(old.c_str()) == 1) RenameFlightInstallFile(old.c_str(), name);
}

int16_t SaveInstallFile(const char* name, const void* data, size_t size) {
    if (name == nullptr || name[0] == 0) return 0;
    const std::string fresh = SaveCopyName(name, kNewCopy);
    const std::string old = SaveCopyName(name, kOldCopy);
    FinishInterruptedSave(name, size);
    const int16_t there = FlightInstallFileThere(name);
    if (there < 0) return 0;
    // The disk refused to finish the last save: its .NEW is the newest copy.
    if (there == 0 && CopyLength(fresh.c_str()) == static_cast<int64_t>(size)) return 0;

    FlightFile file;
    if (OpenFlightInstallFile(file, fresh.c_str(), "wb", 0) == 0) return 0;
    bool written = size == 0 || WriteFileChecked(file, data, size, 1) == 1;
    if (CloseFileChecked(file) != 0) written = false;
    if (!written) {
        DeleteFlightInstallFile(fresh.c_str());
        return 0;
    }
    if (there == 1) {
        // An .OLD still there is older than the file.
        DeleteFlightInstallFile(old.c_str());
        if (RenameFlightInstallFile(name, old.c_str()) == 0) {
            DeleteFlightInstallFile(fresh.c_str());
            return 0;
        }
    }
    if (RenameFlightInstallFile(fresh.c_str(), name) == 0) {
        if (there == 1) RenameFlightInstallFile(old.c_str(), name);
        DeleteFlightInstallFile(fresh.c_str());
        return 0;
    }
    DeleteFlightInstallFile(old.c_str());
    return 1;
}
