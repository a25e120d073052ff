/*
 * Builds the bytes of KALIX.EXE. A small MZ stub is padded to a 16-byte boundary h, and then the
 * bundle header, the directory and the file data follow, with directory and data offsets counted
 * from h. KxDemoBundle fills a bundle with four modules, each file holding the LxEncode output of
 * a KxModule built from one row of its table.
 */
#include "tools/lib/kxbundle.h"

#include <cstring>

#include "pc/kalix/kalix.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/lxmodule.h"

namespace tools {

namespace {

constexpr size_t kHeaderSize = 56;
constexpr size_t kEntrySize = 20;

bool IsBuildText(const std::string& s) {
    // Checks only the length and the positions of separators; digits and month names are not
    // checked.
    return s.size() == 20 && s[2] == ':' && s[5] == ':' && s[8] == ' ' && s[12] == ' ' && s[15] == ' ';
}

void PutField(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

bool KxBundleEncode(const KxBundle& bundle, std::vector<uint8_t>& out, std::string& error) {
    if (!IsBuildText(bundle.newest) || !IsBuildText(bundle.oldest)) {
        error = "build texts must read \"hh:mm:ss Mon dd yyyy\"";
        return false;
    }
    if (bundle.tag.size() != 4) {
        error = "the tag has 4 characters";
        return false;
    }
    // The MZ stub: a header of two paragraphs and a line of text.
    const std::string text = "This is the KALIX sound set-up; run it from the game's installer.\r\n$";
    // stub is the 32-byte header plus the text, rounded up to a paragraph; a stub of 100 bytes
    // would give h = 112, and h is where the bundle starts.
    size_t stub = 32 + text.size();
    size_t h = (stub + 15) & ~size_t(15);
    out.assign(32, 0);
    out[0] = 'M';
    out[1] = 'Z';
    // Bytes 2 and 3 hold h modulo 512 and byte 4 holds the count of 512-byte pages; for h = 112
    // these are 112, 0 and 1.
    out[2] = static_cast<uint8_t>(h % 512);
    out[3] = static_cast<uint8_t>((h % 512) >> 8);
    out[4] = static_cast<uint8_t>((h + 511) / 512);
    // Two paragraphs are 32 bytes, matching the header assigned above, so the text follows
    // straight after it.
    out[8] = 2;  // header paragraphs
    // Offset 18 holds h in paragraphs, and the reader multiplies it by 16 to find the bundle.
    out[18] = static_cast<uint8_t>(h / 16);
    out[19] = static_cast<uint8_t>((h / 16) >> 8);
    PutBytes(out, text.data(), text.size());
    // Pads the stub so the bundle header lands exactly at h.
    out.resize(h, 0);
    // Header, directory, data.
    PutBytes(out, bundle.tag.data(), 4);
    PutBytes(out, "v1.0", 4);
    // The header is 4 + 4 + 4 + 4 + 20 + 20 = 56 bytes, so the directory starts right after it.
    PutU32(out, kHeaderSize);
    PutU32(out, static_cast<uint32_t>(bundle.files.size()));
    PutField(out, bundle.newest, 20);
    PutField(out, bundle.oldest, 20);
    // The first data offset lies past the header and all directory entries; with four files that
    // is 56 + 80 = 136.
    uint32_t at = static_cast<uint32_t>(kHeaderSize + kEntrySize * bundle.files.size());
    for (const KxBundleFile& f : bundle.files) {
        // Splits at the first dot: a name without a dot gets an empty extension, and any further
        // dots count toward the extension's 3 characters.
        size_t dot = f.name.find('.');
        std::string base = f.name.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : f.name.substr(dot + 1);
        if (base.empty() || base.size() > 8 || ext.size() > 3) {
            error = "'" + f.name + "' is not a name of up to 8 and 3 characters";
            return false;
        }
        PutField(out, base, 8);
        PutField(out, ext, 3);
        // Base name, extension and this byte fill 12 bytes; offset and size add 8, giving
        // kEntrySize = 20.
        PutU8(out, 0);
        PutU32(out, at);
        PutU32(out, static_cast<uint32_t>(f.data.size()));
        at += static_cast<uint32_t>(f.data.size());
    }
    // Data is written in directory order, so each offset computed above matches where its file
    // lands.
    for (const KxBundleFile& f : bundle.files) PutBytes(out, f.data.data(), f.data.size());
    return true;
}

KxBundle KxDemoBundle() {
    KxBundle b;
    struct Module {
        const char* name;
        bool engine;
        uint32_t moduleClass;
        int objects;
    };
    const Module modules[] = {
        {"kalix.eng", true, pc::KX_CLASS_ENGINE, 3},
        {"music.drv", false, pc::KX_CLASS_MUSIC, 2},
        {"digital.drv", false, pc::KX_CLASS_DIGITAL, 2},
        {"speaker.drv", false, pc::KX_CLASS_SPEAKER, 1},
    };
    for (const Module& m : modules) {
        KxBundleFile f;
        f.name = m.name;
        std::string error;
        LxEncode(KxModule(m.name, m.engine, m.moduleClass, m.objects), f.data, error);
        b.files.push_back(std::move(f));
    }
    return b;
}

}  // namespace tools
