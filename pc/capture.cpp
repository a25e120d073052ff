/*
 * Turns the emulated screen into images and files. captureIndexed copies video memory and the DAC
 * (or draws the text cells) into an indexed frame, toImage looks each pixel up in its palette to
 * give RGB, and captureScreen chains the two. Images are hashed with FNV-1a 64 and written or read
 * as PNG through libpng, whose error longjmp lands in small helpers holding only plain locals
 * while the file handle's owner stays in the caller. convertPalette is the same table lookup, done
 * row by row into 32-bit pixels for presentation.
 */
#include "pc/capture.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include "pc/machine.h"
#include "pc/textscreen.h"
#include "pc/vga.h"

namespace pc {

// ------------------------------------------------------------------ capture

IndexedFrame captureIndexed(Machine& machine) {
    Vga& vga = machine.vga();
    // The windows are synced first so the memory read below is current.
    vga.syncWindows();
    IndexedFrame frame;
    frame.width = vga.width();
    frame.height = vga.height();
    frame.pixels.assign(size_t(frame.width) * size_t(frame.height), 0);
    // Every entry starts opaque black; text mode then overwrites entries 0 to 15.
    for (uint32_t& entry : frame.palette) entry = 0xFF000000u;
    if (vga.textMode()) {
        std::copy(std::begin(kTextColours), std::end(kTextColours), frame.palette);
        // The cells are drawn only when the mode's size matches the text screen; otherwise the
        // frame stays all index 0.
        if (frame.width == TextScreen::kWidth && frame.height == TextScreen::kHeight)
            vga.text().draw(frame.pixels.data(), frame.width);
        return frame;
    }

    const uint8_t* dac = vga.dac();
    for (int i = 0; i < 256; ++i) {
        // Three 6-bit DAC bytes per entry become 0xFFRRGGBB: a component of 63 gives 255, one of
        // 32 gives 130.
        frame.palette[i] = 0xFF000000u | uint32_t(dacTo8(dac[i * 3])) << 16 |
                           uint32_t(dacTo8(dac[i * 3 + 1])) << 8 | dacTo8(dac[i * 3 + 2]);
    }
    const uint8_t* memory = std::as_const(vga).memory();
    for (int32_t y = 0; y < frame.height; ++y) {
        // Row y starts at y times the pitch from address 0; rows that would start past video
        // memory are left black, and the last one is cut at its end.
        uint64_t start = uint64_t(y) * vga.pitch();
        if (start >= Vga::kMemorySize) break;
        uint64_t n = std::min<uint64_t>(uint64_t(frame.width), Vga::kMemorySize - start);
        std::memcpy(frame.pixels.data() + size_t(y) * size_t(frame.width), memory + start, size_t(n));
    }
    return frame;
}

Image toImage(const IndexedFrame& frame) {
    Image image;
    image.width = frame.width;
    image.height = frame.height;
    image.rgb.resize(frame.pixels.size() * 3);
    uint8_t* out = image.rgb.data();
    for (uint8_t index : frame.pixels) {
        // Alpha is dropped; only the red, green and blue bytes of the table entry are kept.
        uint32_t c = frame.palette[index];
        *out++ = static_cast<uint8_t>(c >> 16);
        *out++ = static_cast<uint8_t>(c >> 8);
        *out++ = static_cast<uint8_t>(c);
    }
    return image;
}

Image captureScreen(Machine& machine) { return toImage(captureIndexed(machine)); }

void convertPalette(const uint8_t* source, int32_t sourcePitch, int32_t width, int32_t height,
                    const uint32_t table[256], uint32_t* target, int32_t targetPitch) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = source + ptrdiff_t(y) * sourcePitch;
        uint32_t* t = target + ptrdiff_t(y) * targetPitch;
        int32_t x = 0;
        // Four pixels per step, then the rest one by one: a width of 10 gives two steps of four
        // and two single pixels.
        for (; x + 4 <= width; x += 4) {
            t[x] = table[s[x]];
            t[x + 1] = table[s[x + 1]];
            t[x + 2] = table[s[x + 2]];
            t[x + 3] = table[s[x + 3]];
        }
        for (; x < width; ++x) t[x] = table[s[x]];
    }
}

// ------------------------------------------------------------------ hash

std::string imageHash(const Image& image) {
    // The FNV-1a 64 offset basis; each byte is XORed in, then multiplied by the FNV prime.
    uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](uint8_t byte) {
        h ^= byte;
        h *= 0x100000001B3ull;
    };
    // Width and height go in first, low byte first, so the same pixel bytes in a different shape
    // hash differently.
    for (int i = 0; i < 4; ++i) mix(static_cast<uint8_t>(uint32_t(image.width) >> (8 * i)));
    for (int i = 0; i < 4; ++i) mix(static_cast<uint8_t>(uint32_t(image.height) >> (8 * i)));
    for (uint8_t byte : image.rgb) mix(byte);
    static const char kHex[] = "0123456789abcdef";
    std::string text(16, '0');
    // Digits are filled from the right, one low nibble at a time, giving exactly 16 digits with
    // leading zeros.
    for (int i = 15; i >= 0; --i, h >>= 4) text[size_t(i)] = kHex[h & 15];
    return text;
}

// ------------------------------------------------------------------ PNG

namespace {

bool fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

struct PngFile {
    PngFile(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    // A file not yet closed is closed here; close() clears the handle so it is never closed twice.
    ~PngFile() {
        if (f != nullptr) std::fclose(f);
    }
    PngFile(const PngFile&) = delete;
    PngFile& operator=(const PngFile&) = delete;
    // False when what was written did not all reach the file.
    bool close() {
        int result = std::fclose(f);
        f = nullptr;
        return result == 0;
    }
    std::FILE* f;
};

// libpng reports errors by longjmp; the message is kept for the caller.
void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text != nullptr) *text = message;
    // The jump lands at the setjmp in writeRows or readRows, which then cleans up and returns
    // false.
    png_longjmp(png, 1);
}

// Warnings are ignored; only errors stop a read or write.
void pngWarning(png_structp, png_const_charp) {}

bool validSize(const Image& image) {
    // The pixel buffer must hold exactly width x height x 3 bytes.
    return image.width > 0 && image.height > 0 &&
           image.rgb.size() == size_t(image.width) * size_t(image.height) * 3;
}

// The libpng parts run in functions of their own with only plain locals,
// so that the longjmp of an error skips no destructor.
bool writeRows(std::FILE* f, const Image& image, std::string* message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when an error jumps back here, and the same branch frees the
    // structures.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y)
        png_write_row(png, image.rgb.data() + size_t(y) * size_t(image.width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Any PNG as 8-bit RGB, at most 4096 x 4096 pixels.
bool readRows(std::FILE* f, Image* image, std::string* message) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_user_limits(png, 4096, 4096);
    png_read_info(png, info);
    // Palette and low-depth grey expand to 8 bits, 16-bit samples shrink to 8, alpha goes and grey
    // becomes RGB, so every row ends up 3 bytes a pixel, as the check below requires.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // An interlaced image needs several passes over every row into the same buffer; a plain one
    // gives a single pass.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image->width = int32_t(png_get_image_width(png, info));
    image->height = int32_t(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != size_t(image->width) * 3) png_error(png, "unexpected row size");
    image->rgb.resize(size_t(image->width) * size_t(image->height) * 3);
    for (int pass = 0; pass < passes; ++pass)
        for (int32_t y = 0; y < image->height; ++y)
            png_read_row(png, image->rgb.data() + size_t(y) * size_t(image->width) * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool writePng(const std::string& hostPath, const Image& image, std::string* error) {
    // The image is checked before any file is created, so a bad image leaves nothing on disk.
    if (!validSize(image)) return fail(error, "empty or inconsistent image");
    PngFile file(hostPath, "wb");
    if (file.f == nullptr) return fail(error, "cannot create " + hostPath);
    // This text stays when libpng fails before its error handler can run, such as when its
    // structures cannot be made.
    std::string message = "PNG error";
    if (!writeRows(file.f, image, &message)) return fail(error, message);
    // Buffered data may only fail to reach the file when it is closed, so that result is checked
    // too.
    if (!file.close()) return fail(error, "cannot write " + hostPath);
    return true;
}

bool readPng(const std::string& hostPath, Image& image, std::string* error) {
    PngFile file(hostPath, "rb");
    if (file.f == nullptr) return fail(error, "cannot open " + hostPath);
    std::string message = "not a PNG file";
    // Rows are read into a local, so the caller's image is untouched unless the whole read
    // succeeds.
    Image read;
    if (!readRows(file.f, &read, &message)) return fail(error, message);
    image = std::move(read);
    return true;
}

}  // namespace pc
