#include "lib/platform/xblit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/platform/xlib.h"

namespace {

uint8_t* xblitChangedScreen = nullptr;
int32_t xblitChangedPitch = 0;

// Byte distance of row `row` from the first row.
std::ptrdiff_t RowOffset(int32_t row, int32_t stride) { return static_cast<std::ptrdiff_t>(row) * stride; }

uint32_t LoadWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

void StoreWord(uint8_t* p, uint32_t word) { std::memcpy(p, &word, 4); }

// One run of single bytes of a changed-bytes row.
void ChangedBytes(const uint8_t* image, uint8_t* shadow, uint8_t* screen, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (image[i] != shadow[i]) {
            shadow[i] = image[i];
            screen[i] = image[i];
        }
    }
}

}  // namespace

void XBlitCopy(int32_t width, int32_t rows, int32_t sourceStride, int32_t destinationStride,
               const uint8_t* source, uint8_t* destination) {
    if (width < 1) return;
    // The C library's block copy writes whole words (and wider) where it can.
    for (int32_t row = 0; row < rows; ++row)
        std::memmove(destination + RowOffset(row, destinationStride), source + RowOffset(row, sourceStride),
                     static_cast<size_t>(width));
}

void XBlitCopyTransparent(int32_t width, int32_t rows, int32_t sourceStride, int32_t destinationStride,
                          const uint8_t* source, uint8_t* destination) {
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* s = source + RowOffset(row, sourceStride);
        uint8_t* d = destination + RowOffset(row, destinationStride);
        for (int32_t x = width - 1; x >= 0; --x) {
            if (s[x] != 0) d[x] = s[x];
        }
    }
}

void XBlitSetChangedScreen(uint8_t* screen, int32_t screenBytesPerLine) {
    xblitChangedScreen = screen;
    xblitChangedPitch = screenBytesPerLine;
}

void XBlitCopyChanged(int32_t rows, int32_t stride, int32_t width, const uint8_t* image, uint8_t* shadow) {
    XLIB_CHECK("XBLIT", XERR_POINTER, xblitChangedScreen != nullptr, 1);
    if (xblitChangedScreen == nullptr || width < 1) return;
    // The leading run aligns the first row's image address; every row uses the
    // same split.
    const int32_t misalign = static_cast<int32_t>(reinterpret_cast<uintptr_t>(image) & 3);
    const int32_t lead = misalign == 0 ? 0 : (4 - misalign < width ? 4 - misalign : width);
    const int32_t words = (width - lead) / 4;
    const int32_t tail = (width - lead) % 4;
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* i = image + RowOffset(row, stride);
        uint8_t* s = shadow + RowOffset(row, stride);
        uint8_t* v = xblitChangedScreen + RowOffset(row, xblitChangedPitch);
        // A row without changes is passed over with one comparison.
        if (std::memcmp(i, s, static_cast<size_t>(width)) == 0) continue;
        ChangedBytes(i, s, v, lead);
        int32_t x = lead;
        for (int32_t w = 0; w < words; ++w, x += 4) {
            const uint32_t word = LoadWord(i + x);
            if (word != LoadWord(s + x)) {
                StoreWord(s + x, word);
                StoreWord(v + x, word);
            }
        }
        ChangedBytes(i + x, s + x, v + x, tail);
    }
}

void XBlitResetState() {
    xblitChangedScreen = nullptr;
    xblitChangedPitch = 0;
}
