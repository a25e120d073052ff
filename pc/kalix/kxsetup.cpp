/*
 * Runs the sound set-up. kalixSetupMain reads the first bundle found along the search names and
 * parses its item list. kxIniForBundle then keeps each driver item whose module bytes carry the
 * driver magic. After the optional digital question, the configuration is encoded and passed to
 * kxWriteIniAside. That function writes through the .INN and .INO copies named by kxIniCopyName,
 * and first calls kxFinishIniSwap so that an interrupted earlier swap is repaired before a new one
 * starts.
 */
#include "pc/kalix/kxsetup.h"

#include <cctype>
#include <string>
#include <vector>

#include "pc/kalix/kalix.h"
#include "pc/kalix/kxbundle.h"
#include "pc/kalix/kxini.h"
#include "pc/kalix/kxmodule.h"
#include "pc/pc.h"

namespace pc {

namespace {

// 16 << 20 is 16,777,216 bytes; larger files are not read.
constexpr long kMostBundleBytes = 16L << 20;

// The size comes from fseek/ftell before reading; an empty file reads as zero bytes and succeeds,
// while a failed read may leave `bytes` resized.
bool readWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    File* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    long size = ok ? ftell(f) : -1;
    ok = ok && size >= 0 && size <= kMostBundleBytes && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    fclose(f);
    return ok;
}

bool isDriver(const std::string& name) {
    // The extension is everything after the first dot, compared without case: "MUSIC.DRV" passes,
    // but "A.B.DRV" gives "b.drv" and fails.
    size_t dot = name.find('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "drv";
}

// Enter, Y or the time running out: true; N: false.
bool askDigital() {
    pc::printf("Digital sound effects and speech (Y/N)? [Y] ");
    // The deadline is fixed once, so keys other than Y, N and Enter are read and dropped without
    // extending it.
    int64_t until = nowNanos() + kKxSetupWaitNanos;
    while (nowNanos() < until) {
        Regs r;
        r.setAh(0x01);
        int86(0x16, r);
        if ((r.flags & 0x40) != 0) {  // no key waiting
            idle();
            continue;
        }
        r = Regs{};
        r.setAh(0x00);
        int86(0x16, r);
        char c = static_cast<char>(std::toupper(r.al()));
        if (c == 'N') {
            pc::printf("N\n");
            return false;
        }
        if (c == 'Y' || c == '\r') {
            pc::printf("Y\n");
            return true;
        }
    }
    pc::printf("Y\n");
    return true;
}

}  // namespace

bool kxIniForBundle(const std::vector<uint8_t>& file, const KxBundleInfo& bundle, bool digital, KxIni& out) {
    out = KxIni{};
    for (const KxBundleItem& item : bundle.items) {
        // The offset is checked first so that `file.size() - item.offset` cannot wrap; items lying
        // outside the file are skipped.
        if (!isDriver(item.name) || item.offset > file.size() || item.size > file.size() - item.offset) continue;
        std::string magic;
        uint32_t moduleClass = 0;
        if (!kxReadModuleFile(file.data() + item.offset, item.size, magic, moduleClass) || magic != kKxDriverMagic)
            continue;
        // Every driver gets an entry whatever its class; only music and digital drivers can also
        // become the first or second name.
        out.entries.push_back({item.name, kxIniDefaultSettings(moduleClass)});
        // The empty() checks keep the first music and first digital driver in bundle order.
        if (moduleClass == KX_CLASS_MUSIC && out.first.empty()) out.first = item.name;
        if (digital && moduleClass == KX_CLASS_DIGITAL && out.second.empty()) out.second = item.name;
    }
    return !out.first.empty();
}

int kalixSetupMain(int argc, const char* const* argv) {
    std::string searchPath = argc > 1 && argv[1] != nullptr ? argv[1] : "";
    std::string bundleName = argc > 2 && argv[2] != nullptr ? argv[2] : "kalix.exe";
    std::string iniPath = argc > 3 && argv[3] != nullptr ? argv[3] : "kalix.ini";
    pc::printf("KALIX sound set-up\n");

    std::vector<uint8_t> file;
    std::string found;
    // Names are tried in the order kxSearchNames gives, and the first one that reads whole wins.
    for (const std::string& name : kxSearchNames(searchPath, bundleName)) {
        if (readWhole(name, file)) {
            found = name;
            break;
        }
    }
    if (found.empty()) {
        pc::printf("Cannot find %s.\n", bundleName.c_str());
        return 1;
    }
    KxBundleInfo bundle;
    std::string error;
    if (!kxReadBundle(file, bundle, error)) {
        pc::printf("%s: %s.\n", found.c_str(), error.c_str());
        return 1;
    }
    KxIni ini;
    if (!kxIniForBundle(file, bundle, true, ini)) {
        pc::printf("%s holds no music driver.\n", found.c_str());
        return 1;
    }
    pc::printf("Music: %s\n", ini.first.c_str());
    // The question is asked only when the bundle has a digital driver.
    if (!ini.second.empty() && !askDigital()) ini.second.clear();
    pc::printf("Digital sound: %s\n", ini.second.empty() ? "none" : ini.second.c_str());

    if (!kxWriteIniAside(iniPath, kxIniEncode(ini))) {
        pc::printf("Cannot write %s.\n", iniPath.c_str());
        return 1;
    }
    pc::printf("Wrote %s.\n", iniPath.c_str());
    return 0;
}

std::string kxIniCopyName(const std::string& iniPath, char which) {
    // The dot is searched for only after the last \, / or :, and only that name part is
    // upper-cased, so "C:\V1.0\kx" becomes "C:\V1.0\KX.INN"; a name without a dot becomes the
    // whole stem.
    const size_t folder = iniPath.find_last_of("\\/:");
    const size_t dot = iniPath.find('.', folder == std::string::npos ? 0 : folder + 1);
    std::string stem = iniPath.substr(0, dot);
    for (size_t k = folder == std::string::npos ? 0 : folder + 1; k < stem.size(); ++k)
        stem[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[k])));
    return stem + ".IN" + which;
}

void kxFinishIniSwap(const std::string& iniPath) {
    unsigned attributes = 0;
    // A zero result from dosGetFileAttr is taken as the file being present, in which case there is
    // nothing to repair.
    if (dosGetFileAttr(iniPath.c_str(), &attributes) == 0) return;
    const std::string old = kxIniCopyName(iniPath, 'O');
    if (dosGetFileAttr(old.c_str(), &attributes) == 0) rename(old.c_str(), iniPath.c_str());
}

bool kxWriteIniAside(const std::string& iniPath, const std::vector<uint8_t>& bytes) {
    // Any set-aside copy is put back first, so the swap below starts from the last whole
    // configuration under its name.
    kxFinishIniSwap(iniPath);
    const std::string fresh = kxIniCopyName(iniPath, 'N');
    const std::string old = kxIniCopyName(iniPath, 'O');
    File* out = fopen(fresh.c_str(), "wb");
    bool written = out != nullptr && fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // A failing fclose counts as a failed write as well, and the partial new copy is removed.
    if (out != nullptr && fclose(out) != 0) written = false;
    if (!written) {
        remove(fresh.c_str());
        return false;
    }
    unsigned attributes = 0;
    const bool existed = dosGetFileAttr(iniPath.c_str(), &attributes) == 0;
    if (existed) {
        // A leftover .INO is removed so that the rename to it meets no existing file.
        remove(old.c_str());
        if (rename(iniPath.c_str(), old.c_str()) != 0) {
            remove(fresh.c_str());
            return false;
        }
    }
    if (rename(fresh.c_str(), iniPath.c_str()) != 0) {
        // When the new copy cannot take the name, the old one is renamed back, leaving the
        // previous configuration in place.
        if (existed) rename(old.c_str(), iniPath.c_str());
        remove(fresh.c_str());
        return false;
    }
    // The old copy goes only after the new file holds the name.
    if (existed) remove(old.c_str());
    return true;
}

}  // namespace pc
