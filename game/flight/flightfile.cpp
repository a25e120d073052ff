/*
 * File access for the flight: paths built inside the install directory, opens and reads that retry
 * and then ask the player Retry or Fail in a box drawn over the screen, and fatal errors that name
 * a file. FlightPathBuffer is the shared state. Opening copies the name there, and a fatal read
 * copies the file's name back, so FatalFlightError(1) always reports the file concerned. A read
 * tries 15 times before the first prompt and 5 more after each R.
 */
#include "game/flight/flightfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/flight/strings.h"
#include "game/front/driver.h"
#include "game/front/startenv.h"
#include "game/render/ftext.h"
#include "game/render/viddrv.h"

// The name last opened or tried. FatalFlightError(1) appends it to its message.
char FlightPathBuffer[kFlightPathSize] = {};

namespace {

constexpr int kOpenTries = 4;
constexpr int kFirstReads = 15;
constexpr int kMoreReads = 5;
constexpr uint8_t kBoxColour = 249;
constexpr uint8_t kBoxInside = 0;

// Copies at most size - 1 characters and the terminator.
void CopyBounded(char* target, const char* source, size_t size) {
    // Size must be at least 1. A null source gives an empty string. With size 4, "ABCDEF" becomes
    // "ABC" and a terminator.
    const size_t length = source != nullptr ? std::min(std::strlen(source), size - 1) : 0;
    if (length > 0) std::memcpy(target, source, length);
    target[length] = 0;
}

// The box until the player answers: true for R, false for F.
bool AnswerRetry() {
    // Any key other than R or F draws the box again and waits once more.
    for (;;) {
        const char key = ShowDiskErrorPrompt();
        if (key == 'R' || key == 'r') return true;
        if (key == 'F' || key == 'f') return false;
    }
}

// A name that stays inside the install directory.
bool IsPlainName(const char* name) {
    // Rejects empty names, any slash, backslash or colon, and ".." anywhere, so "a..b" fails as
    // well.
    return name != nullptr && name[0] != 0 && std::strpbrk(name, "\\/:") == nullptr &&
           std::strstr(name, "..") == nullptr;
}

}  // namespace

bool BuildFlightInstallPath(const char* name, char* path) {
    // Fails too while InstallDrive is 0. On failure `path` is left untouched.
    if (!IsPlainName(name) || InstallDrive == 0) return false;
    std::string built;
    built += InstallDrive;
    built += ":\\";
    built += InstallDirectory;
    built += '\\';
    built += name;
    // The terminator must fit, so the built length must stay below kFlightPathSize.
    if (built.size() >= kFlightPathSize) return false;
    std::memcpy(path, built.c_str(), built.size() + 1);
    return true;
}

namespace {

// All or nothing: a full read returns count, and a failed one returns 0 when not fatal; a partial
// count is never returned. An empty request succeeds without touching the file, and a product that
// would overflow size_t fails at once.
size_t ReadWithRetry(FlightFile& file, void* buffer, size_t elementSize, size_t count, bool failIsFatal) {
    if (elementSize == 0 || count == 0) return count;
    if (buffer == nullptr || count > SIZE_MAX / elementSize) return 0;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    const size_t total = elementSize * count;
    size_t arrived = 0;
    int reads = kFirstReads;
    for (;;) {
        for (; reads > 0; --reads) {
            // Each attempt asks only for the bytes still missing, so partial reads add up.
            // clearerr lets the next fread try again after end of file or an error.
            arrived += pc::fread(bytes + arrived, 1, total - arrived, file.stream);
            if (arrived == total) return count;
            pc::clearerr(file.stream);
        }
        if (AnswerRetry()) {
            reads = kMoreReads;
            continue;
        }
        if (!failIsFatal) return 0;
        // The file's own name goes back into the buffer, which a later open may have overwritten.
        CopyBounded(FlightPathBuffer, file.name, kFlightPathSize);
        FatalFlightError(1);
    }
}

// Where the rows under the box are kept: the last rows of the view buffer
// when it is large enough, else `own`.
uint8_t* SaveArea(size_t bytes, std::vector<uint8_t>& own) {
    // Reuses the tail of the view buffer. For example, width 320 and 33 rows need 10560 bytes.
    const size_t capacity = size_t{FlightViewport.width} * FlightViewport.height;
    if (FlightViewport.viewBuffer != nullptr && capacity >= bytes) return FlightViewport.viewBuffer + (capacity - bytes);
    own.resize(bytes);
    return own.data();
}

// The run-time's unbuffered console read: int 21h 08h.
char ReadConsoleKey() {
    // DOS function 08h waits for one key and does not echo it.
    pc::Regs regs;
    regs.setAh(0x08);
    pc::int86(0x21, regs);
    return static_cast<char>(regs.al());
}

}  // namespace

// The name is recorded before opening, so a later fatal error names it. A null name or mode
// returns 0 without trying. After 4 failed tries, prompt 0 returns 0; otherwise R gives 4 more
// tries and F is fatal.
int16_t OpenFileWithRetry(FlightFile& file, const char* name, const char* mode, int16_t prompt) {
    CopyBounded(FlightPathBuffer, name, kFlightPathSize);
    CopyBounded(file.name, name, kFlightPathSize);
    file.stream = nullptr;
    if (name == nullptr || mode == nullptr) return 0;
    for (;;) {
        for (int attempt = 0; attempt < kOpenTries; ++attempt) {
            file.stream = pc::fopen(name, mode);
            if (file.stream != nullptr) return 1;
        }
        if (prompt == 0) return 0;
        if (!AnswerRetry()) FatalFlightError(1);
    }
}

// No retries and no prompt. A nonzero `must` makes a failed open fatal. A name that fails
// BuildFlightInstallPath leaves the stream null.
int16_t OpenFlightInstallFile(FlightFile& file, const char* name, const char* mode, int16_t must) {
    file.stream = nullptr;
    if (BuildFlightInstallPath(name, FlightPathBuffer)) {
        CopyBounded(file.name, FlightPathBuffer, kFlightPathSize);
        if (mode != nullptr) file.stream = pc::fopen(FlightPathBuffer, mode);
    } else {
        // Reported by the name the caller gave.
        CopyBounded(FlightPathBuffer, name, kFlightPathSize);
        CopyBounded(file.name, name, kFlightPathSize);
    }
    if (file.stream != nullptr) return 1;
    if (must != 0) FatalFlightError(1);
    return 0;
}

void DeleteFlightInstallFile(const char* name) {
    char path[kFlightPathSize];
    // Names outside the install directory are skipped silently.
    if (BuildFlightInstallPath(name, path)) pc::remove(path);
}

int16_t RenameFlightInstallFile(const char* from, const char* to) {
    char fromPath[kFlightPathSize];
    char toPath[kFlightPathSize];
    // Both names must be plain. Returns 1 only when the rename succeeds.
    if (!BuildFlightInstallPath(from, fromPath) || !BuildFlightInstallPath(to, toPath)) return 0;
    return pc::rename(fromPath, toPath) == 0 ? 1 : 0;
}

int16_t FlightInstallFileThere(const char* name) {
    char path[kFlightPathSize];
    if (!BuildFlightInstallPath(name, path)) return 0;
    return DosPathThere(path);
}

int16_t DosPathThere(const std::string& path) {
    unsigned attributes = 0;
    const unsigned error = pc::dosGetFileAttr(path.c_str(), &attributes);
    if (error == 0) return 1;
    // DOS errors 2 and 3 (file or path not found) mean absent. Any other error gives -1, which
    // DosPathExists counts as absent.
    return error == 2 || error == 3 ? 0 : -1;
}

bool DosPathExists(const std::string& path) { return DosPathThere(path) == 1; }

int64_t ListedFileSize(const std::string& path) {
    pc::FindData find{};
    // Hidden, system and read-only files count. Returns -1 when nothing is found.
    const bool found = pc::dosFindFirst(path.c_str(), pc::A_HIDDEN | pc::A_SYSTEM | pc::A_RDONLY, &find) == 0;
    pc::dosFindClose(&find);
    return found ? static_cast<int64_t>(find.size) : -1;
}

int16_t CloseFileChecked(FlightFile& file) {
    // Returns 1 when no stream is open, when the stream had an error, or when close fails. The
    // stream is cleared afterwards.
    if (file.stream == nullptr) return 1;
    int16_t failed = pc::ferror(file.stream) != 0 ? 1 : 0;
    if (pc::fclose(file.stream) != 0) failed = 1;
    file.stream = nullptr;
    return failed;
}

int64_t FlightFileLength(FlightFile& file) {
    if (file.stream == nullptr) return -1;
    // Seeks to the end and then back to the saved position. Returns -1 without a stream or when
    // the tell or the first seek fails.
    const long here = pc::ftell(file.stream);
    if (here < 0 || pc::fseek(file.stream, 0, SEEK_END) != 0) return -1;
    const long end = pc::ftell(file.stream);
    pc::fseek(file.stream, here, SEEK_SET);
    return end;
}

size_t ReadFileWithRetry(FlightFile& file, void* buffer, size_t elementSize, size_t count) {
    return ReadWithRetry(file, buffer, elementSize, count, true);
}

size_t ReadFileOrFail(FlightFile& file, void* buffer, size_t elementSize, size_t count) {
    return ReadWithRetry(file, buffer, elementSize, count, false);
}

size_t WriteFileChecked(FlightFile& file, const void* buffer, size_t elementSize, size_t count) {
    // A short write returns 0, with no retry.
    const size_t written = pc::fwrite(buffer, elementSize, count, file.stream);
    return written == count ? count : 0;
}

// Saves the pixels under the box, draws the two lines of text, reads one key, and then restores
// the pixels, FlightLoading and the whole text state. With a view height of 123 and a line height
// of 8: middle 61, top 45, bottom 77, 33 saved rows.
char ShowDiskErrorPrompt() {
    const FlightTextState savedText = FlightText;
    const uint8_t savedLoading = FlightLoading;
    FlightLoading = 1;
    SelectFlightFont(1);
    const int32_t lineHeight = FlightText.lineHeight;
    const int32_t width = FlightScreen.width;
    const int32_t middle = FlightScreen.viewHeight / 2;
    const int32_t top = middle - 2 * lineHeight;
    const int32_t bottom = middle + 2 * lineHeight;  // exclusive
    const int32_t rows = 4 * lineHeight + 1;
    const int32_t margin = width / 16;

    std::vector<uint8_t> own;
    uint8_t* saved = SaveArea(static_cast<size_t>(width) * static_cast<size_t>(rows), own);
    ActiveVideoDriver.getBlock(saved, 0, top, width, rows);

    auto window = [](int32_t left, int32_t wtop, int32_t right, int32_t wbottom) {
        SetTextWindow(static_cast<int16_t>(left), static_cast<int16_t>(wtop), static_cast<int16_t>(right),
                      static_cast<int16_t>(wbottom));
    };
    // The outer window filled with colour 249 and the inner window filled with 0 leave a one-pixel
    // frame.
    window(margin, top, width - margin, bottom);
    SetTextBackColor(kBoxColour);
    ActiveVideoDriver.clearWindow();
    window(margin + 1, top + 1, width - margin - 1, bottom - 1);
    SetTextBackColor(kBoxInside);
    ActiveVideoDriver.clearWindow();

    SetTextColor(kBoxColour);
    SetTextShadowColor(0);
    FlightText.shadow = 0;
    SetTextWrap(0);
    SetTextClearToEol(0);
    // Text slot kDiskErrorTextSlot goes above the middle and the next slot below it.
    SetTextPos(FlightText.left, static_cast<int16_t>(middle - lineHeight - 2));
    DrawFlightTextCentred(StringsFileText(kDiskErrorTextSlot));
    SetTextPos(FlightText.left, static_cast<int16_t>(middle + 2));
    DrawFlightTextCentred(StringsFileText(kDiskErrorTextSlot + 1));

    const char key = ReadConsoleKey();

    FlightLoading = savedLoading;
    ActiveVideoDriver.putBlock(saved, 0, top, width, rows);
    FlightText = savedText;
    return key;
}

void FatalFlightError(uint8_t k) {
    char message[kFatalMessageSize];
    // Any k other than 1 gives the generic fatal text alone.
    if (k != 1) {
        CopyBounded(message, StringsFileText(kFatalTextSlot), kFatalMessageSize);
        FatalExit(message);
    }
    // Room for the newline and the terminator. The name keeps up to half the
    // line, so that a long text cannot hide which file is missing; each part
    // takes what the other leaves.
    const size_t room = kFatalMessageSize - 2;
    const char* text = StringsFileText(kFatalTextSlot + 1);
    // If kFatalMessageSize were 80 (room 78), a 50-character name has a share of 39; a
    // 20-character text keeps 20, so the name gets min(50, 58) = 50 characters. The total never
    // exceeds room, so the newline and terminator always fit.
    const size_t nameShare = std::min(std::strlen(FlightPathBuffer), room / 2);
    const size_t textLength = std::min(std::strlen(text), room - nameShare);
    std::memcpy(message, text, textLength);
    const size_t nameLength = std::min(std::strlen(FlightPathBuffer), room - textLength);
    std::memcpy(message + textLength, FlightPathBuffer, nameLength);
    message[textLength + nameLength] = '\n';
    message[textLength + nameLength + 1] = 0;
    FatalExit(message);
}

// Empties the buffer, so a fatal error reports an empty name until a file is opened.
void ResetFlightFileState() { std::memset(FlightPathBuffer, 0, sizeof(FlightPathBuffer)); }
