/*
 * Loads the three text resources into handles and maps each game-text row to a file and a string
 * index. Rows are answered by copying their string into one shared row buffer. kRowFiles is built
 * at compile time from kGameTextFirstRow, and LoadGameText numbers the rows by counting per file.
 * GetGameText's result is overwritten by the next call, so Copy, Append and Format each take a row
 * and use it at once. The other groups of file 0 are read through CopyString into the caller's
 * buffer.
 */
#include "game/front/gametext.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "game/front/shell.h"
#include "lib/platform/xres.h"
#include "lib/present/xtext.h"

namespace {

constexpr const char* kFileNames[kGameTextFiles] = {"qentext0.pqd", "qentext1.pqd", "qentext2.pqd"};
constexpr const char* kResourceNames[kGameTextFiles] = {"qentext0", "qentext1", "qentext2"};

// The built-in row table: the file of every row.
constexpr std::array<uint8_t, kGameTextRows> kRowFiles = [] {
    std::array<uint8_t, kGameTextRows> files{};
    for (int16_t f = 0; f < kGameTextFiles; ++f)
        for (int16_t row = kGameTextFirstRow[f]; row < kGameTextFirstRow[f + 1]; ++row) files[row] = static_cast<uint8_t>(f);
    return files;
}();

struct GameTextState {
    XHandle texts[kGameTextFiles] = {};
    int16_t rowIndex[kGameTextRows] = {};  // the row's string in its file's group 0
    char rowBuffer[kGameTextRowBytes] = {};
};
GameTextState state;

// A string of a loaded text into the buffer; "" when the file is missing.
void CopyString(char* buffer, size_t size, int16_t file, int16_t group, int16_t index) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    const XHandle text = GetGameTextHandle(file);
    if (text == 0 || index < 0) return;
    // The length passed is an int16_t, so larger buffers are reported as 0x7FFF bytes.
    XTextGetString(text, buffer, static_cast<int16_t>(size < 0x7FFF ? size : 0x7FFF), group, index);
}

}  // namespace

const char* GameTextFileName(int16_t file) { return file >= 0 && file < kGameTextFiles ? kFileNames[file] : ""; }

const char* GameTextResourceName(int16_t file) {
    return file >= 0 && file < kGameTextFiles ? kResourceNames[file] : "";
}

void LoadGameText() {
    for (int16_t f = 0; f < kGameTextFiles; ++f) {
        // Handles already loaded are kept, so a second call only retries the missing files.
        if (state.texts[f] != 0) continue;
        XResFile* file = OpenResourceFile(kFileNames[f]);
        if (file == nullptr) continue;
        state.texts[f] = XTextLoad(file, kResourceNames[f]);
        XResCloseFile(file);
    }
    int16_t next[kGameTextFiles] = {};
    // The per-file counters number rows 267..273 as strings 0..6 of file 1. The numbering is done
    // even for missing files and gives the same result on every call.
    for (int16_t row = 0; row < kGameTextRows; ++row) state.rowIndex[row] = next[kRowFiles[row]]++;
}

void FreeGameText() {
    for (XHandle& text : state.texts) {
        XTextFree(text);
        // Zeroing the handles makes GetGameText answer "*" afterwards and lets LoadGameText load
        // the texts again.
        text = 0;
    }
}

XHandle GetGameTextHandle(int16_t file) { return file >= 0 && file < kGameTextFiles ? state.texts[file] : 0; }

const char* GetGameText(int16_t row) {
    char* buffer = state.rowBuffer;
    if (row < 0 || row >= kGameTextRows) {
        buffer[0] = '\0';
        return buffer;
    }
    const XHandle text = state.texts[kRowFiles[row]];
    if (text == 0) {
        std::strcpy(buffer, "*");
        return buffer;
    }
    XTextGetString(text, buffer, static_cast<int16_t>(sizeof state.rowBuffer), kGameTextRowGroup, state.rowIndex[row]);
    return buffer;
}

void CopyGameText(char* buffer, size_t size, int16_t row) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    AppendGameText(buffer, size, row);
}

void AppendGameText(char* buffer, size_t size, int16_t row) {
    if (buffer == nullptr || size == 0) return;
    // The existing text ends at the first NUL within `size`; a buffer without one is left as it
    // is.
    const void* end = std::memchr(buffer, 0, size);
    if (end == nullptr) return;
    const size_t used = static_cast<size_t>(static_cast<const char*>(end) - buffer);
    const char* text = GetGameText(row);
    // With size 10 and 6 bytes used, at most 3 characters are copied and the NUL lands at index 9.
    const size_t length = std::min(std::strlen(text), size - 1 - used);
    std::memcpy(buffer + used, text, length);
    buffer[used + length] = '\0';
}

XFmtResult FormatGameText(char* out, size_t size, int16_t row, std::initializer_list<XFmtArg> args) {
    // The row buffer serves as the format string, so no other row may be fetched until XFormat
    // returns.
    return XFormat(out, size, GetGameText(row), args);
}

void GetCraftTypeName(char* buffer, size_t size, int16_t index) {
    CopyString(buffer, size, 0, kGameTextCraftTypeGroup, index);
}

void GetGameTextListString(char* buffer, size_t size, int16_t index) {
    CopyString(buffer, size, 0, kGameTextListGroup, index);
}

int16_t CountGameTextListStrings() {
    const XHandle text = GetGameTextHandle(0);
    return text != 0 ? XTextCountStrings(text, kGameTextListGroup) : 0;
}

void GetLaunchDescription(char* buffer, size_t size, int16_t index) {
    CopyString(buffer, size, 0, kGameTextLaunchGroup, index);
}

void ResetGameTextState() { state = GameTextState{}; }
