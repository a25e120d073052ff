/*
 * Finds out at start-up how the game was installed and where its data lies, and keeps the answers
 * in three globals: the install kind from install.cfg, the install drive and directory from a
 * marker file in a hard-disk root, and the CD drive through the CD extension's interrupt 2Fh
 * services. FindInstallDirectory builds its marker path from InstallDirectory's start contents,
 * the marker's name, and overwrites that array only when a marker is accepted. It must therefore
 * run before anything reads InstallDirectory as a path. ResetStartEnvState puts the globals back
 * to those start values.
 */
#include "game/front/startenv.h"

#include <cstring>
#include <string>

#include "game/flight/installnames.h"
#include "game/front/pcx.h"

uint8_t InstallKind = 0;
char InstallDirectory[kInstallDirectorySize] = "qendemo.cd";
char InstallDrive = 0;

namespace {

constexpr uint16_t kCdPresent = 0xADAD;
// Drive numbers here are 0-based for letters ('a' + 2 is 'c'), but the DOS drive calls take 1 for
// A:, hence the + 1 when selecting a drive.
constexpr unsigned kFirstHardDisk = 2;  // C:, 0-based
constexpr unsigned kDirectoryBit = pc::A_SUBDIR;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char LowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The current drive (1 = A:) and the number of logical drives, which
// selecting the current drive again answers.
unsigned CurrentDrive(unsigned* drives) {
    unsigned current = 0;
    pc::dosGetDrive(&current);
    // Selecting the drive that is already current changes nothing; the call is made for the drive
    // count it reports.
    pc::dosSetDrive(current, drives);
    return current;
}

// The marker's first line, without its line end: at most
// kInstallDirectorySize - 1 characters.
void ReadMarkerLine(pc::File* file, char* line) {
    line[0] = 0;
    // fgets reads at most kInstallDirectorySize - 1 characters, so a longer first line is taken
    // cut short. A failed read leaves the line empty, which IsInstallPath then rejects.
    if (pc::fgets(line, static_cast<int>(kInstallDirectorySize), file) == nullptr) line[0] = 0;
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[--length] = 0;
    // A marker written as a DOS text line ends in CR LF, which the run-time's
    // text mode reads as a line feed alone.
    if (length > 0 && line[length - 1] == '\r') line[--length] = 0;
}

// "X:\" followed by at least one character.
bool IsInstallPath(const char* line) {
    // Index 3 is read only when indexes 0 to 2 matched, so a shorter line is never read past its
    // terminator.
    return IsLetter(line[0]) && line[1] == ':' && line[2] == '\\' && line[3] != 0;
}

// The marker on a drive decides: the drive letter, or 0.
char TakeMarker(const char* markerPath) {
    pc::File* file = pc::fopen(markerPath, "r");
    if (file == nullptr) return 0;
    char line[kInstallDirectorySize];
    ReadMarkerLine(file, line);
    pc::fclose(file);
    if (!IsInstallPath(line)) return 0;
    unsigned attributes = 0;
    // The named path must exist and be a directory. A plain file of that name is refused, and
    // InstallDirectory is left as it was.
    if (pc::dosGetFileAttr(line, &attributes) != 0 || (attributes & kDirectoryBit) == 0) return 0;
    const char letter = LowerCase(line[0]);
    // Only the part after "X:\" is moved in, with its terminator. The letter reaches InstallDrive
    // through the return value.
    std::memmove(InstallDirectory, line + 3, std::strlen(line + 3) + 1);
    // The screenshot writer gets the whole line, drive letter included.
    SetScreenshotDirectory(line);
    return letter;
}

}  // namespace

uint8_t ReadInstallConfig() {
    InstallKind = 0;
    pc::File* file = pc::fopen(kInstallConfigFile, "r");
    if (file == nullptr) return InstallKind;
    // A bounded field, so that no value can wrap into a valid kind.
    long value = 0;
    const int fields = pc::fscanf(file, "%11ld", &value);
    pc::fclose(file);
    // Any other number, or text that is not a number, leaves kind 0.
    if (fields == 1 && (value == 1 || value == 2)) InstallKind = static_cast<uint8_t>(value);
    return InstallKind;
}

char FindInstallDirectory() {
    InstallDrive = 0;
    // Built from InstallDirectory while it still holds the marker's name. Index 0, the drive
    // letter, is rewritten for each drive.
    const std::string markerPath = std::string("c:\\") + InstallDirectory;
    unsigned drives = 0;
    CurrentDrive(&drives);
    for (unsigned drive = kFirstHardDisk; drive < drives; ++drive) {
        std::string path = markerPath;
        path[0] = static_cast<char>('a' + drive);
        unsigned attributes = 0;
        if (pc::dosGetFileAttr(path.c_str(), &attributes) != 0) continue;
        // The test is exact equality, so a marker with the read-only, hidden, system or directory
        // bit set is passed over and the search goes on.
        if (attributes != pc::A_NORMAL && attributes != pc::A_ARCH) continue;
        // The first qualifying marker ends the search even when TakeMarker rejects its contents,
        // so later drives are never tried.
        InstallDrive = TakeMarker(path.c_str());
        return InstallDrive;
    }
    return 0;
}

char FindCdDrive(const char* probePath) {
    // The handler is installed before any check, so it stays in place even when 0 is returned at
    // once.
    pc::setVector(0x24, IgnoreCriticalError);
    if (probePath == nullptr || !IsMscdexPresent()) return 0;
    unsigned drives = 0;
    const unsigned remembered = CurrentDrive(&drives);
    uint16_t first = 0;
    if (GetCdDriveList(&first) == 0) return 0;
    char found = 0;
    for (unsigned drive = first; drive < drives && found == 0; ++drive) {
        unsigned ignored = 0;
        pc::dosSetDrive(drive + 1, &ignored);
        unsigned current = 0;
        pc::dosGetDrive(&current);
        // A drive that cannot be selected leaves the current drive unchanged, which this read-back
        // detects.
        if (current != drive + 1) continue;
        // The probe path has no drive, so it opens on the drive just selected.
        pc::File* probe = pc::fopen(probePath, "r");
        if (probe == nullptr) continue;
        pc::fclose(probe);
        found = static_cast<char>('a' + drive);
    }
    unsigned ignored = 0;
    // Restored whether or not a drive was found.
    pc::dosSetDrive(remembered, &ignored);
    return found;
}

bool IsMscdexPresent() {
    pc::Regs regs;
    regs.setAx(0x150B);
    regs.setCx(3);
    pc::int86(0x2F, regs);
    return regs.bx() == kCdPresent;
}

bool IsCdDrive(uint16_t drive) {
    pc::Regs regs;
    regs.setAx(0x150B);
    regs.setCx(drive);
    pc::int86(0x2F, regs);
    // BX confirms that the extension answered; AX then tells whether the drive in CX is a CD
    // drive.
    return regs.bx() == kCdPresent && regs.ax() != 0;
}

uint16_t GetCdDriveList(uint16_t* firstDrive) {
    pc::Regs regs;
    regs.setAx(0x1500);
    // BX is cleared first, so a handler that leaves BX alone reports zero drives.
    regs.setBx(0);
    pc::int86(0x2F, regs);
    if (firstDrive != nullptr) *firstDrive = regs.cx();
    return regs.bx();
}

void IgnoreCriticalError(pc::Regs& regs) { regs.setAl(0); }

void ResetStartEnvState() {
    InstallKind = 0;
    // Cleared before the copy, so no bytes of a longer earlier path remain after the name's
    // terminator.
    std::memset(InstallDirectory, 0, sizeof(InstallDirectory));
    std::memcpy(InstallDirectory, "qendemo.cd", sizeof("qendemo.cd"));
    InstallDrive = 0;
}
