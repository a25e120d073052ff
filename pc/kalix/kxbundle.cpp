/*
 * Finds the bundle stored inside a program file and lists its directory, and expands a search path
 * into the file names to try. kxReadBundle locates the bundle header from a 16-bit word near the
 * start of the file and checks its "KLIX" tag. It then reads fixed 20-byte directory entries,
 * whose offsets are relative to that header, rejecting any entry that would reach past the end of
 * the file.
 */
#include "pc/kalix/kxbundle.h"

#include <cstring>

#include "pc/kalix/kxbytes.h"

namespace pc {

namespace {

// Reads a fixed-width text field that ends at its first NUL or after n bytes, whichever comes
// first, so an unterminated field yields all n characters.
std::string field(const uint8_t* p, size_t n) {
    size_t k = 0;
    while (k < n && p[k] != 0) ++k;
    return std::string(reinterpret_cast<const char*>(p), k);
}

}  // namespace

bool kxReadBundle(const std::vector<uint8_t>& file, KxBundleInfo& out, std::string& error) {
    out = KxBundleInfo{};
    const uint8_t* d = file.data();
    if (file.size() < 20) {
        error = "too short for a program";
        return false;
    }
    // The header's position is the little-endian word at bytes 18 and 19, times 16; for example,
    // 0x0120 gives 0x1200. The 56 bytes checked cover the header through the end of its second
    // 20-byte name field.
    uint64_t h = uint64_t(d[18] | (d[19] << 8)) * 16;
    if (h + 56 > file.size() || std::memcmp(d + h, "KLIX", 4) != 0) {
        error = "no bundle in the program";
        return false;
    }
    uint64_t directory = h + kxU32(d + h + 8);
    int32_t count = static_cast<int32_t>(kxU32(d + h + 12));
    // Dividing the remaining room by 20 bounds count without forming count × 20, so that product
    // cannot overflow.
    if (count < 0 || directory > file.size() || uint64_t(count) > (file.size() - directory) / 20) {
        error = "directory outside the file";
        return false;
    }
    out.newest = field(d + h + 16, 20);
    out.oldest = field(d + h + 36, 20);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = d + directory + 20 * static_cast<uint64_t>(i);
        KxBundleItem item;
        item.name = field(e, 8);
        std::string ext = field(e + 8, 3);
        if (!ext.empty()) item.name += "." + ext;
        // Entry offsets are relative to the bundle header. The size check subtracts the offset
        // from the file size rather than adding the size to the offset.
        item.offset = h + kxU32(e + 12);
        item.size = kxU32(e + 16);
        if (item.offset > file.size() || item.size > file.size() - item.offset) {
            error = "entry '" + item.name + "' outside the file";
            return false;
        }
        out.items.push_back(item);
    }
    return true;
}

std::vector<std::string> kxSearchNames(const std::string& searchPath, const std::string& name) {
    if (searchPath.empty()) return {name};
    // Only the first 256 characters count, and anything up to the first "=" is dropped. For
    // example, "PATH=C:\A;D:\" with name kalix.ini gives "C:\A\kalix.ini" and "D:\kalix.ini".
    // Empty elements are skipped, so a path made only of separators yields no names.
    std::string list = searchPath.substr(0, 256);
    size_t eq = list.find('=');
    if (eq != std::string::npos) list = list.substr(eq + 1);
    std::vector<std::string> names;
    size_t start = 0;
    // The <= lets the text after the last ";" be taken as an element; start then passes the end by
    // one, which ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string element = list.substr(start, end - start);
        if (!element.empty()) {
            char last = element.back();
            names.push_back(last == '\\' || last == '/' ? element + name : element + "\\" + name);
        }
        start = end + 1;
    }
    return names;
}

}  // namespace pc
