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

// The first and the last `N` bytes of `n` (N <= n <= 2N), both read before
// either is written.
template <size_t N>
void MoveEnds(uint8_t* to, const uint8_t* from, size_t n) {
    uint8_t head[N], tail[N];
    std::memcpy(head, from, N);
    std::memcpy(tail, from + n - N, N);
    std::memcpy(to, head, N);
    std::memcpy(to + n - N, tail, N);
}

// The words of a changed-bytes row: each that differs goes to the shadow
// and the screen. Sixteen words at a time, so that the compiler can compare
// them side by side: a block without a difference is passed over after one
// test; in a block with one, the shadow takes the image's block (its equal
// words are equal already) and the screen keeps its own words where they
// are equal.
void ChangedWords(const uint8_t* image, uint8_t* shadow, uint8_t* screen, int32_t words) {
    constexpr size_t kBlock = 16;
    int32_t w = 0;
    for (; w + static_cast<int32_t>(kBlock) <= words; w += static_cast<int32_t>(kBlock)) {
        const size_t at = static_cast<size_t>(w) * 4;
        uint8_t differs = 0;
        for (size_t k = 0; k < kBlock * 4; ++k) differs |= image[at + k] ^ shadow[at + k];
        if (differs == 0) continue;
        uint32_t a[kBlock], b[kBlock], v[kBlock];
        std::memcpy(a, image + at, sizeof a);
        std::memcpy(b, shadow + at, sizeof b);
        std::memcpy(v, screen + at, sizeof v);
        for (size_t k = 0; k < kBlock; ++k) {
            const uint32_t take = a[k] != b[k] ? ~0u : 0u;
            v[k] = (a[k] & take) | (v[k] & ~take);
        }
        std::memcpy(shadow + at, a, sizeof a);
        std::memcpy(screen + at, v, sizeof v);
    }
    for (; w < words; ++w) {
        const size_t at = static_cast<size_t>(w) * 4;
        const uint32_t word = LoadWord(image + at);
        if (word != LoadWord(shadow + at)) {
            StoreWord(shadow + at, word);
            StoreWord(screen + at, word);
        }
    }
}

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
    // Rows up to 64 bytes go in two overlapping pieces, both read before
    // either is written; longer ones through the C library's block copy,
    // which writes whole words (and wider) where it can.
    const auto n = static_cast<size_t>(width);
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* to = destination + RowOffset(row, destinationStride);
        const uint8_t* from = source + RowOffset(row, sourceStride);
        if (n > 64) {
            std::memmove(to, from, n);
        } else if (n >= 32) {
            MoveEnds<32>(to, from, n);
        } else if (n >= 16) {
            MoveEnds<16>(to, from, n);
        } else if (n >= 8) {
            MoveEnds<8>(to, from, n);
        } else if (n >= 4) {
            MoveEnds<4>(to, from, n);
        } else {
            std::memmove(to, from, n);
        }
    }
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
        ChangedWords(i + lead, s + lead, v + lead, words);
        const int32_t x = lead + words * 4;
        ChangedBytes(i + x, s + x, v + x, tail);
    }
}

void XBlitResetState() {
    xblitChangedScreen = nullptr;
    xblitChangedPitch = 0;
}
