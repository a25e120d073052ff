/*
 * Writes screenshots as PCX files. A module-wide counter and directory pick the first name that
 * does not exist yet; the header, each run-length coded row and the palette are then appended to a
 * byte vector that is written and cleared part by part. A failed write or close removes the file,
 * and ResetPcxState puts the counter and directory back to their starting values.
 */
#include "game/front/pcx.h"

#include <cstdio>
#include <string>

#include "game/flight/installnames.h"
#include "pc/pc.h"

namespace {

constexpr int32_t kMaxRun = 63;
constexpr uint8_t kRunCode = 192;
constexpr uint8_t kLiteralLimit = 64;  // literals from here on get a run-of-one prefix
constexpr uint8_t kPaletteMarker = 12;

// The screenshots' names, "screen0.pcx" to "screen99.pcx" ("screen99.pcx"
// is the last name that fits the 8.3 form).
constexpr auto kScreenshotNames = static_cast<uint16_t>(kScreenshotFiles);

std::string ScreenshotName(uint16_t number) {
    char name[16];
    std::snprintf(name, sizeof name, kScreenshotFileFormat, number);
    return name;
}

std::string screenshotDirectory;
uint16_t screenshotCounter = 0;

// The folder as the messages name it.
const char* FolderName() { return screenshotDirectory.empty() ? "the current directory" : screenshotDirectory.c_str(); }

std::string ScreenshotPath(uint16_t number) {
    std::string path = screenshotDirectory;
    // A backslash is added unless the directory already ends in one or in a drive colon: "C:"
    // gives "C:screen0.pcx", while "C:\GAME" gives "C:\GAME\screen0.pcx".
    if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
    return path + ScreenshotName(number);
}

void Put16(std::vector<uint8_t>& out, int32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutHeader(int32_t width, int32_t height, std::vector<uint8_t>& out) {
    out.push_back(10);  // manufacturer
    out.push_back(5);   // version
    out.push_back(1);   // run-length coding
    out.push_back(8);   // bits per pixel
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width - 1);
    Put16(out, height - 1);
    Put16(out, width);
    Put16(out, height);
    for (int i = 0; i < 48; ++i) out.push_back(static_cast<uint8_t>(i));
    out.push_back(0);  // reserved
    out.push_back(1);  // planes
    // Bytes per line is rounded up to even, so a width of 321 stores 322; EncodePcxRow pads odd
    // rows to match.
    Put16(out, (width + 1) & ~1);
    Put16(out, 0);  // palette type
    Put16(out, 0);
    Put16(out, 0);
    // The fields above take 74 bytes, and these 54 zeros bring the header to 128.
    out.insert(out.end(), 54, 0);
}

bool WriteBytes(const std::vector<uint8_t>& bytes, pc::File* file) {
    // A short write counts as a failure, just like an error.
    return pc::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

void SetScreenshotDirectory(const char* directory) { screenshotDirectory = directory != nullptr ? directory : ""; }

const char* ScreenshotDirectory() { return screenshotDirectory.c_str(); }

void WritePcxByte(const uint8_t* literals, int32_t count, std::vector<uint8_t>& out) {
    for (int32_t i = 0; i < count; ++i) {
        if (literals[i] >= kLiteralLimit) out.push_back(kRunCode + 1);
        out.push_back(literals[i]);
    }
}

void EncodePcxRow(const uint8_t* row, int32_t width, std::vector<uint8_t>& out) {
    int32_t literalStart = 0;
    int32_t literalCount = 0;
    uint8_t runValue = 0;
    int32_t runLength = 0;
    for (int32_t i = 0; i < width; ++i) {
        const uint8_t b = row[i];
        // The pending run is only emitted once a different byte arrives or it reaches 63; at 63
        // the same byte starts a new run. Example: 5 5 5 7 becomes 195 5, then the literal 7 at
        // the end.
        if (runLength > 0 && b == runValue && runLength < kMaxRun) {
            ++runLength;
            continue;
        }
        if (runLength >= 2) {
            WritePcxByte(row + literalStart, literalCount, out);
            out.push_back(static_cast<uint8_t>(kRunCode + runLength));
            out.push_back(runValue);
            literalStart = i;
            literalCount = 0;
        } else if (runLength == 1) {
            ++literalCount;
        }
        runValue = b;
        runLength = 1;
    }
    if (runLength >= 2) {
        WritePcxByte(row + literalStart, literalCount, out);
        out.push_back(static_cast<uint8_t>(kRunCode + runLength));
        out.push_back(runValue);
    } else {
        WritePcxByte(row + literalStart, literalCount + runLength, out);
    }
    // The padding byte keeps each row at the even bytes-per-line length, and a line goes to
    // standard error for every odd-width row.
    if (width % 2 != 0) {
        pc::eprintf("Wrote extra byte\n");
        out.push_back(0);
    }
}

void WritePcxPalette(const uint8_t* palette, std::vector<uint8_t>& out) {
    out.push_back(kPaletteMarker);
    // Each 6-bit component is shifted left by two, so 63 becomes 252. Without a palette, i / 3
    // gives colour c the bytes c, c, c.
    for (int32_t i = 0; i < 768; ++i)
        out.push_back(palette != nullptr ? static_cast<uint8_t>(palette[i] << 2) : static_cast<uint8_t>(i / 3));
}

int16_t WritePcxScreenshot(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette) {
    // Bytes per line is the width rounded up to even in 16 bits: 65535
    // would store 0.
    if (pixels == nullptr || width < 1 || height < 1 || width > kMaxPcxWidth || height > 0xFFFF) return 0;
    std::string path;
    for (;;) {
        // Once the counter reaches the number of names, no name is left for the rest of the run
        // until ResetPcxState. Names that already exist are skipped for good because the counter
        // moves past them.
        if (screenshotCounter >= kScreenshotNames) {
            pc::eprintf("%s: %s to %s are taken; no screenshot written\n", FolderName(), ScreenshotName(0).c_str(),
                        ScreenshotName(static_cast<uint16_t>(kScreenshotNames - 1)).c_str());
            return 0;
        }
        path = ScreenshotPath(screenshotCounter);
        pc::File* existing = pc::fopen(path.c_str(), "rb");
        if (existing == nullptr) break;
        pc::fclose(existing);
        ++screenshotCounter;
    }
    pc::File* file = pc::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        pc::eprintf("%s: cannot be created; no screenshot written\n", path.c_str());
        return 0;
    }
    // The counter advances as soon as the file is created, so this number is not tried again this
    // run even if the write then fails and the file is removed.
    ++screenshotCounter;

    // Written as it is coded, a row at a time: the memory taken is one coded
    // row, whatever the height.
    std::vector<uint8_t> bytes;
    PutHeader(width, height, bytes);
    bool written = WriteBytes(bytes, file);
    for (int32_t y = 0; written && y < height; ++y) {
        bytes.clear();
        // The offset is computed in size_t because 65534 x 65535 overflows 32 bits.
        EncodePcxRow(pixels + static_cast<size_t>(y) * width, width, bytes);
        written = WriteBytes(bytes, file);
    }
    if (written) {
        bytes.clear();
        WritePcxPalette(palette, bytes);
        written = WriteBytes(bytes, file);
    }
    // The close result is checked too, because buffered bytes can fail to reach the disk only at
    // close.
    const bool closed = pc::fclose(file) == 0;
    if (written && closed) return 1;
    pc::remove(path.c_str());
    pc::eprintf("%s: cannot be written; no screenshot written\n", path.c_str());
    return 0;
}

void ResetPcxState() {
    screenshotDirectory.clear();
    screenshotCounter = 0;
}
