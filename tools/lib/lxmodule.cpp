/*
 * Writes, builds and loads LX modules. LxEncode copies the module and damages it as its breakage
 * setting asks. It then numbers each object's pages across the module and groups fix-up records by
 * page. It lays out an MZ stub, the LX header, the object table, page table, fix-up page table and
 * records, and finally the data pages, patching header and page-table fields as their offsets
 * become known. KxModule builds the engine or driver module in the form LxEncode takes. LxLoad
 * reads a module back into one zeroed block and applies its internal fix-ups against that block's
 * address.
 */
#include "tools/lib/lxmodule.h"

#include <cstring>

#include "pc/kalix/kalix.h"
#include "tools/lib/lebytes.h"

namespace tools {

namespace {

// Bytes reserved for the LX header; the loader requires this many bytes after the header offset.
constexpr uint32_t kHeaderSize = 0xAC;
// Where the module name sits in object 1's descriptor; it is also the value the name field holds
// before its fix-up.
constexpr uint32_t kDescriptorNameAt = 20;

uint32_t PagesOf(const LxObject& o) {
    // Rounds up: 4097 bytes of data take 2 pages, and an object with no data takes none.
    return static_cast<uint32_t>((o.data.size() + LX_PAGE_SIZE - 1) / LX_PAGE_SIZE);
}

// One 7-byte record, in the same layout LxLoad reads: source type, target flags, source offset
// within the page, target object (1-based), 16-bit target offset.
void PutRecord(std::vector<uint8_t>& out, uint8_t source, uint8_t flags, uint16_t offset, uint8_t object,
               uint16_t target) {
    PutU8(out, source);
    PutU8(out, flags);
    PutU16(out, offset);
    PutU8(out, object);
    PutU16(out, target);
}

}  // namespace

bool LxEncode(const LxModule& moduleIn, std::vector<uint8_t>& out, std::string& error) {
    LxModule module = moduleIn;
    if (module.objects.empty()) {
        error = "an LX module needs an object";
        return false;
    }
    if (module.breakage == LxBreak::TooManyObjects)
        while (module.objects.size() < 10) module.objects.push_back(LxObject{{}, 16, LX_READABLE});
    if (module.breakage == LxBreak::TooManyPages) {
        LxObject big;
        // 101 pages of data push the page count past the loader's limit of 100.
        big.virtualSize = 101 * LX_PAGE_SIZE;
        big.data.assign(big.virtualSize, 0);
        module.objects.push_back(big);
    }
    for (const LxObject& o : module.objects) {
        // An object's pages may not hold more than its virtual size, since the loader zero-fills
        // the rest.
        if (o.data.size() > o.virtualSize) {
            error = "an object's data is larger than its virtual size";
            return false;
        }
    }
    // Pages, numbered over the module from 0.
    std::vector<uint32_t> firstPage;
    uint32_t pages = 0;
    for (const LxObject& o : module.objects) {
        firstPage.push_back(pages);
        // With objects of 4097, 256 and 0 bytes, the first pages are 0, 2 and 3, and pages ends at
        // 3.
        pages += PagesOf(o);
    }
    // Fix-up records by page.
    std::vector<std::vector<uint8_t>> records(pages);
    for (const LxFixup& f : module.fixups) {
        // All 4 bytes of the patched word must lie inside the object's data, so a fix-up never
        // lands in the zero-filled tail.
        if (f.object >= module.objects.size() || f.offset + 4 > module.objects[f.object].data.size()) {
            error = "a fix-up outside its object's data";
            return false;
        }
        uint32_t page = firstPage[f.object] + f.offset / LX_PAGE_SIZE;
        uint32_t at = f.offset % LX_PAGE_SIZE;
        PutRecord(records[page], 0x07, 0x00, static_cast<uint16_t>(at), f.targetObject, f.targetOffset);
        // A word that straddles a page boundary gets a second record on the next page, with at -
        // 4096 wrapped to 16 bits: at 4094 becomes 0xFFFE. The second record is added only when
        // the object has that next page.
        if (at + 4 > LX_PAGE_SIZE && page + 1 < firstPage[f.object] + PagesOf(module.objects[f.object]))
            PutRecord(records[page + 1], 0x07, 0x00, static_cast<uint16_t>(at - LX_PAGE_SIZE), f.targetObject,
                      f.targetOffset);
    }
    if (pages > 0) {
        std::vector<uint8_t>& first = records[0];
        switch (module.breakage) {
        case LxBreak::BigFixupPage:
            while (first.size() <= 4096) PutRecord(first, 0x07, 0x00, 0, 1, 0);
            break;
        case LxBreak::SourceTypeZero: PutRecord(first, 0x00, 0x00, 0, 1, 0); break;
        case LxBreak::AdditiveTarget: PutRecord(first, 0x07, 0x04, 0, 1, 0); break;
        case LxBreak::SourceList: PutRecord(first, 0x27, 0x00, 0, 1, 0); break;
        case LxBreak::TargetObjectOutOfRange:
            PutRecord(first, 0x07, 0x00, 0, static_cast<uint8_t>(module.objects.size() + 1), 0);
            break;
        default: break;
        }
    }

    // The module opens with a zeroed stub of LX_HEADER_AT bytes holding 'MZ' and, at byte 60, the
    // LX header's offset, which LxLoad reads first.
    out.assign(LX_HEADER_AT, 0);
    out[0] = 'M';
    out[1] = 'Z';
    SetU32(out, 60, LX_HEADER_AT);
    size_t h = out.size();
    out.resize(h + kHeaderSize, 0);
    out[h] = 'L';
    out[h + 1] = module.breakage == LxBreak::NotLx ? 'E' : 'X';
    SetU16(out, h + 0x08, 2);  // 80386
    SetU16(out, h + 0x0A, 1);
    // Page count, page size and page offset shift go where LxLoad reads them back.
    SetU32(out, h + 0x14, pages);
    SetU32(out, h + 0x28, LX_PAGE_SIZE);
    uint32_t shift = module.breakage == LxBreak::HugeShift ? 32 : module.pageShift;
    SetU32(out, h + 0x2C, shift);
    // Object table.
    SetU32(out, h + 0x40, static_cast<uint32_t>(out.size() - h));
    SetU32(out, h + 0x44, static_cast<uint32_t>(module.objects.size()));
    for (size_t i = 0; i < module.objects.size(); ++i) {
        const LxObject& o = module.objects[i];
        PutU32(out, o.virtualSize);
        // Each object gets a base address of 0x10000 times its 1-based number. Its page index is
        // also 1-based, so a firstPage of 0 is written as 1.
        PutU32(out, 0x10000 * static_cast<uint32_t>(i + 1));
        PutU32(out, o.flags);
        PutU32(out, firstPage[i] + 1);
        PutU32(out, PagesOf(o));
        PutU32(out, 0);
    }
    // Object page table: filled in once the pages' places are known.
    SetU32(out, h + 0x48, static_cast<uint32_t>(out.size() - h));
    size_t pageTable = out.size();
    // 8 bytes per page: the data offset in units of 1 << shift, then a 16-bit data size and 16-bit
    // flags.
    out.resize(out.size() + 8 * size_t(pages), 0);
    // Fix-up page table and records.
    SetU32(out, h + 0x68, static_cast<uint32_t>(out.size() - h));
    uint32_t running = 0;
    // Writes pages + 1 entries, the last one closing the final page's range: records of 7, 0 and
    // 14 bytes give 0, 7, 7, 21.
    for (uint32_t p = 0; p <= pages; ++p) {
        PutU32(out, running);
        if (p < pages) running += static_cast<uint32_t>(records[p].size());
    }
    SetU32(out, h + 0x6C, static_cast<uint32_t>(out.size() - h));
    for (const std::vector<uint8_t>& r : records) PutBytes(out, r.data(), r.size());
    SetU32(out, h + 0x30, static_cast<uint32_t>(out.size() - h - 0x68));
    // Data pages, each at a multiple of 1 << shift.
    uint32_t unit = shift < 32 ? (1u << shift) : 1;
    while (out.size() % unit != 0) out.push_back(0);
    uint32_t dataPages = static_cast<uint32_t>(out.size());
    // The start of the data pages is stored as an absolute file offset, not relative to h, and
    // LxLoad adds it the same way.
    SetU32(out, h + 0x80, dataPages);
    uint32_t page = 0;
    for (const LxObject& o : module.objects) {
        // Pages are numbered in object order, the same order as firstPage, so page indexes the
        // page table directly; objects without data add no entries.
        for (size_t at = 0; at < o.data.size(); at += LX_PAGE_SIZE, ++page) {
            while ((out.size() - dataPages) % unit != 0) out.push_back(0);
            size_t n = std::min<size_t>(LX_PAGE_SIZE, o.data.size() - at);
            // The stored place is counted in units: with shift 9, data 1024 bytes after dataPages
            // is written as 2.
            uint32_t where = static_cast<uint32_t>((out.size() - dataPages) / unit);
            if (module.breakage == LxBreak::PageOutsideModule && page == 0) where = 0x00FFFFFF;
            SetU32(out, pageTable + 8 * page, where);
            SetU16(out, pageTable + 8 * page + 4, static_cast<uint16_t>(n));
            SetU16(out, pageTable + 8 * page + 6, 0);
            PutBytes(out, o.data.data() + at, n);
        }
    }
    return true;
}

LxModule KxModule(const std::string& name, bool engine, uint32_t moduleClass, int objects) {
    // Clamps the object count to 1..3, so 0 builds one object and 5 builds three.
    if (objects < 1) objects = 1;
    if (objects > 3) objects = 3;
    LxModule m;
    LxObject code;
    code.virtualSize = 2 * LX_PAGE_SIZE;
    code.flags = LX_READABLE | LX_EXECUTABLE;
    // The object has two virtual pages but 4160 bytes of data, one full page plus 64 bytes. That
    // is enough for the fix-up word at 4094..4097.
    code.data.assign(LX_PAGE_SIZE + 64, 0);
    std::memcpy(code.data.data(), engine ? pc::kKxEngineMagic : pc::kKxDriverMagic, 8);
    code.data[8] = static_cast<uint8_t>(pc::kKxDescriptorVersion);
    code.data[12] = static_cast<uint8_t>(moduleClass);
    // The name field holds the name's offset before the fix-up is applied.
    code.data[16] = kDescriptorNameAt;
    // Truncated to leave at least one zero byte before the descriptor ends, so the name stays
    // terminated.
    std::string shown = name.substr(0, pc::kKxDescriptorSize - kDescriptorNameAt - 1);
    std::memcpy(code.data.data() + kDescriptorNameAt, shown.data(), shown.size());
    const char banner[] = "stand-in music engine module";
    std::memcpy(code.data.data() + 64, banner, sizeof banner);
    m.objects.push_back(code);
    // Patches the name field at offset 16 of object 1 to point at the name, kDescriptorNameAt
    // bytes into object 1.
    m.fixups.push_back({0, 16, 1, static_cast<uint16_t>(kDescriptorNameAt)});
    // A pointer whose 4 bytes cross from page 1 into page 2.
    m.fixups.push_back({0, LX_PAGE_SIZE - 2, static_cast<uint8_t>(objects >= 2 ? 2 : 1), 0});
    if (objects >= 2) {
        LxObject data;
        data.virtualSize = LX_PAGE_SIZE;
        data.flags = LX_READABLE | LX_WRITABLE;
        for (int i = 0; i < 256; ++i) data.data.push_back(static_cast<uint8_t>(i));
        m.objects.push_back(data);
        // A fix-up inside the data object, at byte 128, pointing 64 bytes into object 1.
        m.fixups.push_back({1, 128, 1, 64});
    }
    if (objects >= 3) {
        LxObject bss;
        bss.virtualSize = 2048;
        bss.flags = LX_READABLE | LX_WRITABLE;
        m.objects.push_back(bss);
    }
    return m;
}

bool LxLoad(const std::vector<uint8_t>& module, LxImage& image, std::string& error) {
    // Sets error and returns false, so each check fits on one line.
    auto fail = [&](const char* why) {
        error = why;
        return false;
    };
    const size_t size = module.size();
    const uint8_t* d = module.data();
    if (size < 64) return fail("too short for a module");
    uint64_t h = GetU32(d + 60);
    // h is widened to 64 bits so the bound check cannot wrap.
    if (h + kHeaderSize > size || d[h] != 'L' || d[h + 1] != 'X') return fail("no LX header");
    uint32_t pages = GetU32(d + h + 0x14);
    uint32_t pageSize = GetU32(d + h + 0x28);
    uint32_t shift = GetU32(d + h + 0x2C);
    uint64_t objectTable = h + GetU32(d + h + 0x40);
    uint32_t objects = GetU32(d + h + 0x44);
    uint64_t pageTable = h + GetU32(d + h + 0x48);
    uint64_t fixupPages = h + GetU32(d + h + 0x68);
    uint64_t fixupRecords = h + GetU32(d + h + 0x6C);
    uint64_t dataPages = GetU32(d + h + 0x80);
    // Limits: 1..9 objects, at most 100 pages, a shift below 32, and the writer's page size.
    if (objects == 0 || objects > 9 || pages > 100 || shift >= 32 || pageSize != LX_PAGE_SIZE)
        return fail("outside the module limits");
    // Each table must fit in the file before any of its entries is read.
    if (objectTable + 24ull * objects > size || pageTable + 8ull * pages > size || fixupPages + 4ull * (pages + 1) > size)
        return fail("tables past the end");
    uint64_t total = 0;
    // Adding 15 per object leaves room for the 16-byte alignment applied below. The sum is capped
    // at 64 MiB before anything is allocated.
    for (uint32_t i = 0; i < objects; ++i) total += uint64_t(GetU32(d + objectTable + 24 * i)) + 15;
    if (total > (64u << 20)) return fail("objects too large");
    // The block is at least one descriptor long, even for tiny modules.
    image.size = std::max<size_t>(static_cast<size_t>(total), pc::kKxDescriptorSize);
    image.block = std::make_unique<uint8_t[]>(image.size);
    std::memset(image.block.get(), 0, image.size);
    image.objectOffsets.assign(objects, 0);
    std::vector<uint64_t> pageAt(pages, 0);
    uint64_t place = 0;
    for (uint32_t i = 0; i < objects; ++i) {
        const uint8_t* o = d + objectTable + 24 * i;
        uint32_t virtualSize = GetU32(o), flags = GetU32(o + 8), index = GetU32(o + 12), count = GetU32(o + 16);
        // After the first object, readable or writable objects start on a 16-byte boundary: a
        // first object of 40 bytes puts the second at 48.
        if (i > 0 && (flags & 3) != 0) place = (place + 15) & ~uint64_t(15);
        image.objectOffsets[i] = static_cast<uint32_t>(place);
        uint64_t filled = 0;
        for (uint32_t k = 0; k < count; ++k) {
            uint64_t p = uint64_t(index) - 1 + k;
            if (index == 0 || p >= pages) return fail("object pages outside the page table");
            const uint8_t* e = d + pageTable + 8 * p;
            uint64_t at = (uint64_t(GetU32(e)) << shift) + dataPages;
            // Copies no more than the object still has room for, so page bytes past the virtual
            // size are ignored. With 4096 of 4100 bytes filled, the next page copies 4.
            uint64_t n = std::min<uint64_t>(GetU16(e + 4), virtualSize - std::min<uint64_t>(filled, virtualSize));
            if (at + n > size) return fail("a page past the end");
            // Remembers where each page landed in the block, so its fix-ups can be placed.
            pageAt[p] = place + filled;
            std::memcpy(image.block.get() + place + filled, d + at, n);
            filled += n;
        }
        place += virtualSize;
    }
    for (uint32_t p = 0; p < pages; ++p) {
        uint64_t from = fixupRecords + GetU32(d + fixupPages + 4 * p);
        uint64_t to = fixupRecords + GetU32(d + fixupPages + 4 * (p + 1));
        // A page's records must run forward, end inside the file and take at most 4096 bytes.
        if (to < from || to > size || to - from > 4096) return fail("fix-up records out of bounds");
        for (uint64_t r = from; r + 7 <= to; r += 7) {
            uint8_t source = d[r], flags = d[r + 1];
            uint16_t offset = GetU16(d + r + 2);
            uint8_t object = d[r + 4];
            uint16_t target = GetU16(d + r + 5);
            // Only source type 7 without the list bit and with zero target flags is accepted;
            // these are the values the writer emits.
            if ((source & 7) != 7 || (source & 0x20) != 0 || flags != 0) return fail("an unsupported fix-up");
            if (offset > pageSize) continue;  // the tail of a fix-up on the page before
            if (object == 0 || object > objects) return fail("a fix-up to no object");
            uint64_t where = pageAt[p] + offset;
            if (where + 4 > image.size) return fail("a fix-up outside the block");
            // The patched value is the low 32 bits of the block's address, plus the target
            // object's offset in the block, plus the target offset, written little-endian.
            uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image.block.get())) +
                             image.objectOffsets[object - 1] + target;
            for (int b = 0; b < 4; ++b) image.block[where + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    }
    return true;
}

}  // namespace tools
