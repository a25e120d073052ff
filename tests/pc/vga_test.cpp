// The VGA/VESA display of the stand-in PC: video BIOS and VBE functions
// (directly and through DPMI real-mode calls with DOS memory), banked
// windows over video memory, the DAC, the retrace, the CRTC pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "pc/headless/headless.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/vga.h"
#include "tests/pc/pctest.h"

namespace {

using pctest::quiet;

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

using pctest::video;

// A block of DOS memory through DPMI; returns its segment.
uint16_t dosAlloc(uint16_t paragraphs) {
    pc::Regs r;
    r.setAx(0x0100);
    r.setBx(paragraphs);
    pc::int86(0x31, r);
    EXPECT_FALSE(r.carry());
    return r.ax();
}

// Interrupt 10h in real mode through DPMI 0300h with ES:DI at segment:0.
pc::RealModeCall realVideo(uint16_t ax, uint16_t cx, uint16_t segment) {
    pc::RealModeCall rmc{};
    rmc.eax = ax;
    rmc.ecx = cx;
    rmc.es = segment;
    pc::Regs r;
    r.setAx(0x0300);
    r.setBx(0x0010);
    r.ptr = &rmc;
    pc::int86(0x31, r);
    EXPECT_FALSE(r.carry());
    return rmc;
}

uint8_t* window(uint32_t segment = 0xA000) { return pc::linear(segment * 16, 0x10000); }

TEST(VideoBios, ModeSetAndGet) {
    pc::Machine m(quiet());
    m.run([&] {
        pc::Regs r = video(0x0F00);
        EXPECT_EQ(r.al(), 0x03);
        EXPECT_EQ(r.ah(), 80);
        window()[5] = 0x77;  // not mapped in text mode: stays plain memory
        video(0x0013);
        r = video(0x0F00);
        EXPECT_EQ(r.al(), 0x13);
        EXPECT_EQ(r.ah(), 40);
        EXPECT_EQ(m.vga().width(), 320);
        EXPECT_EQ(m.vga().height(), 200);
        EXPECT_EQ(m.vga().pitch(), 320u);
        EXPECT_EQ(window()[5], 0) << "mode 13h clears video memory and maps it at 0xA0000";
        window()[321] = 9;
        video(0x0093);  // bit 7: keep video memory
        EXPECT_EQ(window()[321], 9);
        video(0x0013);
        EXPECT_EQ(window()[321], 0);
        video(0x0012);  // a mode this card does not offer: nothing changes
        EXPECT_EQ(video(0x0F00).al(), 0x13);
        video(0x0003);
        EXPECT_EQ(video(0x0F00).al(), 0x03);
        EXPECT_EQ(m.vga().counters.modeSets, 4u);
        return 0;
    });
}

TEST(Vbe, ControllerInformationThroughDpmi) {
    pc::Machine m(quiet());
    m.run([&] {
        uint16_t seg = dosAlloc(16);
        uint8_t* block = pc::linear(uint32_t(seg) * 16, 256);
        std::memset(block, 0xEE, 256);
        pc::RealModeCall rmc = realVideo(0x4F00, 0, seg);
        EXPECT_EQ(rmc.eax & 0xFFFF, 0x004Fu);
        EXPECT_EQ(std::memcmp(block, "VESA", 4), 0);
        EXPECT_EQ(get16(block + 4), 0x0200);
        EXPECT_EQ(get16(block + 18), 16) << "1 MB in 64 KB units";
        EXPECT_EQ(block[255], 0) << "the whole 256-byte block is written";
        // The mode list through its real-mode far pointer.
        uint32_t list = uint32_t(get16(block + 16)) * 16 + get16(block + 14);
        std::vector<uint16_t> modes;
        for (const uint8_t* p = pc::linear(list, 2); get16(p) != 0xFFFF && modes.size() < 64; p += 2)
            modes.push_back(get16(p));
        EXPECT_NE(std::find(modes.begin(), modes.end(), 0x101), modes.end());
        EXPECT_NE(std::find(modes.begin(), modes.end(), 0x100), modes.end());
        EXPECT_NE(std::find(modes.begin(), modes.end(), 0x103), modes.end());
        uint32_t oem = uint32_t(get16(block + 8)) * 16 + get16(block + 6);
        EXPECT_GT(std::strlen(reinterpret_cast<const char*>(pc::linear(oem, 32))), 0u);

        // Without a VBE BIOS the call comes back untouched.
        m.vga().options.vbe = false;
        std::memset(block, 0xEE, 256);
        rmc = realVideo(0x4F00, 0, seg);
        EXPECT_EQ(rmc.eax & 0xFFFF, 0x4F00u);
        EXPECT_EQ(block[0], 0xEE);
        return 0;
    });
}

TEST(Vbe, ModeInformationBlock) {
    struct Row {
        uint16_t mode;
        uint16_t width, height;
        bool aReadOnly;
        uint16_t granularityKb;
        uint8_t attrA, attrB;
        uint16_t segB;
    };
    const Row rows[] = {
        {0x100, 640, 400, false, 64, 0x07, 0x00, 0xA000},
        {0x101, 640, 480, false, 64, 0x07, 0x00, 0xA000},
        {0x103, 800, 600, false, 64, 0x07, 0x00, 0xA000},
        {0x101, 640, 480, true, 64, 0x03, 0x05, 0xB000},
        {0x101, 640, 480, false, 4, 0x07, 0x00, 0xA000},
        {0x4101, 640, 480, false, 64, 0x07, 0x00, 0xA000},  // the linear bit is ignored here
    };
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        m.vga().options.windowAReadOnly = row.aReadOnly;
        m.vga().options.granularityKb = row.granularityKb;
        m.run([&] {
            uint16_t seg = dosAlloc(16);
            const uint8_t* b = pc::linear(uint32_t(seg) * 16, 256);
            pc::RealModeCall rmc = realVideo(0x4F01, row.mode, seg);
            SCOPED_TRACE(testing::Message() << "mode " << std::hex << row.mode << " granularity " << std::dec
                                            << row.granularityKb << " A read-only " << row.aReadOnly);
            EXPECT_EQ(rmc.eax & 0xFFFF, 0x004Fu);
            uint16_t attributes = get16(b + 0);
            EXPECT_EQ(attributes & 0x01, 0x01) << "supported";
            EXPECT_EQ(attributes & 0x10, 0x10) << "graphics";
            EXPECT_EQ(attributes & 0xC0, 0x00) << "windowed, no linear frame buffer";
            EXPECT_EQ(b[2], row.attrA);
            EXPECT_EQ(b[3], row.attrB);
            EXPECT_EQ(get16(b + 4), row.granularityKb);
            EXPECT_EQ(get16(b + 6), 64);
            EXPECT_EQ(get16(b + 8), 0xA000);
            EXPECT_EQ(get16(b + 10), row.segB);
            EXPECT_EQ(get16(b + 16), row.width);
            EXPECT_EQ(get16(b + 18), row.width);
            EXPECT_EQ(get16(b + 20), row.height);
            EXPECT_EQ(b[24], 1);  // planes
            EXPECT_EQ(b[25], 8);  // bits per pixel
            EXPECT_EQ(b[27], 4);  // packed pixel
            return 0;
        });
    }
}

TEST(Vbe, ModeInformationFailures) {
    pc::Machine m(quiet());
    m.run([&] {
        uint16_t seg = dosAlloc(16);
        EXPECT_EQ(realVideo(0x4F01, 0x102, seg).eax & 0xFFFF, 0x0100u) << "a mode not in the list";
        EXPECT_EQ(realVideo(0x4F01, 0x13, seg).eax & 0xFFFF, 0x0100u);
        // A buffer that would run past the end of memory is refused.
        pc::Regs r;
        r.setAx(0x4F01);
        r.setCx(0x101);
        r.ptr = pc::linear(pc::Machine::kLowMemorySize - 16, 16);
        pc::int86(0x10, r);
        EXPECT_EQ(r.ax(), 0x0100);
        m.vga().options.failModeInfo = true;
        EXPECT_EQ(realVideo(0x4F01, 0x101, seg).eax & 0xFFFF, 0x0100u);
        m.vga().options.refusalAx = 0x014F;  // a card that says "supported, failed"
        EXPECT_EQ(realVideo(0x4F01, 0x101, seg).eax & 0xFFFF, 0x014Fu);
        return 0;
    });
}

TEST(Vbe, SetModeAndCurrentMode) {
    struct Row {
        const char* name;
        uint16_t bx;
        bool refuse;
        uint16_t ax;      // result
        uint16_t mode;    // mode afterwards (4F03h)
        int32_t width;
    };
    const Row rows[] = {
        {"640x480", 0x101, false, 0x004F, 0x101, 640},
        {"640x400", 0x100, false, 0x004F, 0x100, 640},
        {"800x600", 0x103, false, 0x004F, 0x103, 800},
        {"13h through VBE", 0x013, false, 0x004F, 0x013, 320},
        {"linear frame buffer", 0x4101, false, 0x0100, 0x003, 720},
        {"not offered", 0x102, false, 0x0100, 0x003, 720},
        {"refused", 0x101, true, 0x0100, 0x003, 720},
    };
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        m.vga().options.refuseSetMode = row.refuse;
        m.run([&] {
            EXPECT_EQ(video(0x4F02, row.bx).ax(), row.ax) << row.name;
            pc::Regs r = video(0x4F03);
            EXPECT_EQ(r.ax(), 0x004F) << row.name;
            EXPECT_EQ(r.bx(), row.mode) << row.name;
            EXPECT_EQ(m.vga().width(), row.width) << row.name;
            return 0;
        });
    }
}

TEST(Vbe, VgaModeReportAfterVbeMode) {
    pc::Machine m(quiet());
    m.run([&] {
        video(0x4F02, 0x101);
        pc::Regs r = video(0x0F00);
        EXPECT_EQ(r.ah(), 80);
        EXPECT_NE(r.al(), 0x03);
        EXPECT_NE(r.al(), 0x13);
        return 0;
    });
}

// Writes byte `value(o)` at every offset o of [0, bytes) of video memory
// through window 0 at 0xA0000, moving the window in 64 KB steps.
template <typename F>
void writeBanked(uint32_t bytes, uint16_t granularityKb, F value) {
    uint8_t* w = window();
    int32_t bank = -1;
    for (uint32_t o = 0; o < bytes; ++o) {
        int32_t need = int32_t(o >> 16);
        if (need != bank) {
            EXPECT_EQ(video(0x4F05, 0x0000, 0, static_cast<uint16_t>(need * (64 / granularityKb))).ax(), 0x004F);
            bank = need;
        }
        w[o & 0xFFFF] = value(o);
    }
}

TEST(Vbe, BankedWritesLandAtTheirOffsets) {
    for (uint16_t gran : {uint16_t(64), uint16_t(4)}) {
        pc::Machine m(quiet());
        m.vga().options.granularityKb = gran;
        m.run([&] {
            video(0x4F02, 0x101);
            const uint32_t bytes = 640 * 480;
            auto pattern = [](uint32_t o) { return static_cast<uint8_t>(o * 7 + (o >> 16)); };
            writeBanked(bytes, gran, pattern);
            EXPECT_EQ(m.vga().counters.bankCalls, 5u) << "banks 0..4, one call each";
            video(0x4F05, 0, 0, 0);  // the last bank reaches video memory
            const uint8_t* mem = m.vga().memory();
            uint32_t wrong = 0;
            for (uint32_t o = 0; o < bytes; ++o) wrong += mem[o] != pattern(o);
            EXPECT_EQ(wrong, 0u) << "granularity " << gran;
            // Row 102 crosses the first boundary 256 bytes in.
            EXPECT_EQ(mem[102 * 640 + 255], pattern(65535));
            EXPECT_EQ(mem[102 * 640 + 256], pattern(65536));
            // Reading back through the window after moving it.
            video(0x4F05, 0, 0, static_cast<uint16_t>(2 * (64 / gran)));
            EXPECT_EQ(window()[100], pattern(2 * 65536 + 100));
            pc::Regs r = video(0x4F05, 0x0100);
            EXPECT_EQ(r.ax(), 0x004F);
            EXPECT_EQ(r.dx(), 2 * (64 / gran));
            return 0;
        });
    }
}

TEST(Vbe, FourKilobyteGranularityPlacesTheWindowAnywhere) {
    pc::Machine m(quiet());
    m.vga().options.granularityKb = 4;
    m.run([&] {
        video(0x4F02, 0x101);
        // The flight code's 60 KB step: window position 15 x 4 KB.
        EXPECT_EQ(video(0x4F05, 0, 0, 15).ax(), 0x004F);
        EXPECT_EQ(m.vga().windowPosition(0), 61440u);
        window()[0] = 0x11;
        window()[0xFFFF] = 0x22;
        video(0x4F05, 0, 0, 30);
        EXPECT_EQ(m.vga().memory()[61440], 0x11);
        EXPECT_EQ(m.vga().memory()[61440 + 0xFFFF], 0x22);
        // Position 30 x 4 KB overlaps the end of the last one.
        EXPECT_EQ(window()[0], 0);
        EXPECT_EQ(window()[61440 + 0xFFFF - 30 * 4096], 0x22);
        // Past the end of video memory.
        EXPECT_EQ(video(0x4F05, 0, 0, 256).ax(), 0x014F);
        return 0;
    });
}

TEST(Vbe, WindowBWritesWhenWindowAIsReadOnly) {
    pc::Machine m(quiet());
    m.vga().options.windowAReadOnly = true;
    m.run([&] {
        video(0x4F02, 0x101);
        EXPECT_EQ(video(0x4F05, 0x0001, 0, 1).ax(), 0x004F);  // window B to bank 1
        window(0xB000)[10] = 0x5A;
        window()[10] = 0x33;  // window A is read-only: lost
        EXPECT_EQ(video(0x4F05, 0x0000, 0, 1).ax(), 0x004F);  // window A to bank 1
        EXPECT_EQ(m.vga().memory()[65536 + 10], 0x5A);
        EXPECT_EQ(window()[10], 0x5A) << "read through window A";
        EXPECT_EQ(m.vga().memory()[10], 0);
        return 0;
    });
}

// Spans written byte by byte through the writable window, which moves to
// the granularity step at or below the byte whenever the byte lies outside
// it (so the window moves in the middle of a span), checked against the same
// bytes in a flat frame buffer: all of video memory, and every window
// position over the span read back through the readable window.
TEST(Vbe, BankedWindowAgainstAFlatFrameBuffer) {
    constexpr uint32_t kMemory = pc::Vga::kMemorySize;
    struct Row {
        const char* name;
        uint16_t granularityKb;
        bool aReadOnly;  // written through window B at 0xB000, read through window A
        uint32_t start;
        uint32_t length;
    };
    const Row rows[] = {
        {"inside one bank", 64, false, 100, 1000},
        {"across a bank boundary", 64, false, 65536 - 300, 600},
        {"across four boundaries", 64, false, 1000, 4 * 65536},
        {"4 KB steps overlapping", 4, false, 3 * 4096 + 17, 3 * 65536 + 5},
        {"to the last byte", 64, false, kMemory - 70000, 70000},
        {"to the last byte in 4 KB steps", 4, false, kMemory - 70000, 70000},
        {"window B across a boundary", 64, true, 65536 - 300, 600},
        {"window B in 4 KB steps", 4, true, 2 * 65536 - 5000, 80000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pc::Machine m(quiet());
        m.vga().options.granularityKb = row.granularityKb;
        m.vga().options.windowAReadOnly = row.aReadOnly;
        m.run([&] {
            EXPECT_EQ(video(0x4F02, 0x101).ax(), 0x004F);
            const uint32_t step = row.granularityKb * 1024u;
            const uint8_t writeWindow = row.aReadOnly ? 1 : 0;
            uint8_t* written = window(row.aReadOnly ? 0xB000 : 0xA000);
            std::vector<uint8_t> flat(kMemory, 0);
            uint32_t position = 0;
            uint64_t moves = 0;
            EXPECT_EQ(video(0x4F05, writeWindow, 0, 0).ax(), 0x004F);
            for (uint32_t o = row.start; o < row.start + row.length; ++o) {
                if (o < position || o >= position + 0x10000) {
                    position = o / step * step;
                    EXPECT_EQ(video(0x4F05, writeWindow, 0, static_cast<uint16_t>(position / step)).ax(), 0x004F);
                    ++moves;
                }
                const auto value = static_cast<uint8_t>(o * 13 + (o >> 12) + 1);
                written[o - position] = value;
                flat[o] = value;
            }
            EXPECT_GE(moves, row.length / 0x10000);
            m.vga().syncWindows();
            EXPECT_EQ(std::memcmp(m.vga().memory(), flat.data(), kMemory), 0) << "video memory";
            const uint8_t* shown = window();
            for (uint32_t at = row.start / step * step; at < row.start + row.length; at += step) {
                EXPECT_EQ(video(0x4F05, 0, 0, static_cast<uint16_t>(at / step)).ax(), 0x004F);
                const uint32_t inside = std::min<uint32_t>(0x10000, kMemory - at);
                EXPECT_EQ(std::memcmp(shown, flat.data() + at, inside), 0) << "window at " << at;
                uint32_t notFF = 0;
                for (uint32_t k = inside; k < 0x10000; ++k) notFF += shown[k] != 0xFF;
                EXPECT_EQ(notFF, 0u) << "past the end, at " << at;
            }
            return 0;
        });
    }
}

// The window over the end of video memory: the part past the end reads FFh,
// and what is written there is lost at the next bank change; the part inside
// is video memory.
TEST(Vbe, PartialWindowAtTheEndOfVideoMemory) {
    pc::Machine m(quiet());
    m.vga().options.granularityKb = 4;
    m.run([&] {
        video(0x4F02, 0x101);
        const uint16_t last = (pc::Vga::kMemorySize - 0x8000) / 4096;  // half the window inside
        EXPECT_EQ(video(0x4F05, 0, 0, last).ax(), 0x004F);
        uint8_t* w = window();
        EXPECT_EQ(w[0x8000], 0xFF);
        EXPECT_EQ(w[0xFFFF], 0xFF);
        std::memset(w, 0x42, 0x10000);
        EXPECT_EQ(video(0x4F05, 0, 0, 0).ax(), 0x004F);
        EXPECT_EQ(video(0x4F05, 0, 0, last).ax(), 0x004F);
        EXPECT_EQ(w[0], 0x42);
        EXPECT_EQ(w[0x7FFF], 0x42);
        EXPECT_EQ(w[0x8000], 0xFF) << "written past the end: lost";
        EXPECT_EQ(w[0xFFFF], 0xFF);
        EXPECT_EQ(m.vga().memory()[pc::Vga::kMemorySize - 1], 0x42);
        EXPECT_EQ(m.vga().memory()[pc::Vga::kMemorySize - 0x8001], 0);
        return 0;
    });
}

// A mode without a window leaves the window's region as plain memory that
// still holds what it showed; its writes reach no video memory.
TEST(Vbe, TextModeLeavesTheWindowRegionAsPlainMemory) {
    pc::Machine m(quiet());
    m.run([&] {
        video(0x0013);
        window()[5] = 0x77;
        video(0x0083);  // text mode keeping video memory
        EXPECT_EQ(window()[5], 0x77);
        window()[6] = 0x66;
        video(0x0093);  // 13h keeping video memory
        EXPECT_EQ(window()[5], 0x77);
        EXPECT_EQ(window()[6], 0);
        return 0;
    });
}

// The host writes video memory beside the program's writes to the window:
// after the sync both are in video memory and in the window, and a bank
// change away and back keeps them.
TEST(Vbe, HostWritesBesideTheProgramsWrites) {
    pc::Machine m(quiet());
    m.run([&] {
        video(0x4F02, 0x101);
        video(0x4F05, 0, 0, 1);
        window()[10] = 0x11;
        uint8_t* memory = m.vga().memory();
        EXPECT_EQ(memory[65536 + 10], 0x11) << "the program's bytes are in video memory";
        window()[20] = 0x22;  // after the host looked
        memory[65536 + 30] = 0x33;
        memory[65536 + 20] = 0x44;  // the program's later write wins over the host's
        m.vga().syncWindows();
        EXPECT_EQ(window()[30], 0x33);
        video(0x4F05, 0, 0, 2);
        video(0x4F05, 0, 0, 1);
        EXPECT_EQ(window()[10], 0x11);
        EXPECT_EQ(window()[20], 0x22);
        EXPECT_EQ(window()[30], 0x33);
        m.vga().syncWindows();
        EXPECT_EQ(m.vga().memory()[65536 + 20], 0x22);
        return 0;
    });
}

// A program that says which rows it touches between two bank calls
// (pc::windowRows), mixed with plain writes and reads through the window,
// bank changes without a hint, host writes and syncs in the middle of a
// hinted bank, checked against a flat frame buffer: the window always reads
// as its bank, and video memory ends up as the flat one. Short hints keep
// the window where it is; long ones (what is left of a tall rectangle) move
// it holding only their rows, through interrupts that look at the window
// and failed bank calls in the middle. A hint may come in pieces (several
// rows hints and single bytes before one bank call), banks one after the
// other may be hinted with the very same rows, a program may end a hinted
// period without a bank call (pc::windowWhole) and then touch the window
// anywhere, and a hint whose bank call fails is not taken by the next one.
TEST(Vbe, HintedRowsAgainstAFlatFrameBuffer) {
    constexpr uint32_t kMemory = pc::Vga::kMemorySize;
    struct Kind {
        const char* name;
        uint32_t maxRows;
        bool interrupts;  // and failed bank calls
    };
    for (const Kind kind : {Kind{"short hints", 80, false}, Kind{"long hints", 400, true}})
    for (uint16_t gran : {uint16_t(64), uint16_t(4)}) {
        SCOPED_TRACE(kind.name);
        SCOPED_TRACE(gran);
        pc::Machine m(quiet());
        m.vga().options.granularityKb = gran;
        const uint32_t step = gran * 1024u;
        const uint32_t banks = kMemory / step;
        std::vector<uint8_t> flat(kMemory, 0);
        uint32_t position = 0;
        uint32_t seed = 99;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        const auto shows = [&](uint32_t o) { return position + o < kMemory ? flat[position + o] : uint8_t{0xFF}; };
        // Window bytes past the end of video memory that the program wrote
        // since the window came to its position read back as written or as
        // FFh, as the card last loaded them: they are not checked.
        std::set<uint32_t> beyond;
        const auto check = [&](const uint8_t* w, uint32_t o, const char* what) {
            if (position + o >= kMemory && beyond.count(o) != 0) return;
            ASSERT_EQ(w[o], shows(o)) << what << ", " << o;
        };
        const auto put = [&](uint8_t* w, uint32_t o, uint8_t v) {
            w[o] = v;
            if (position + o < kMemory) {
                flat[position + o] = v;
            } else {
                beyond.insert(o);
            }
        };
        const auto bank = [&](uint32_t b) {
            ASSERT_EQ(video(0x4F05, 0, 0, static_cast<uint16_t>(b)).ax(), 0x004F);
            if (b * step != position) beyond.clear();
            position = b * step;
        };
        // Plain bytes through the window where it is, read first.
        const auto plain = [&](uint8_t* w, int bytes) {
            for (int k = 0; k < bytes; ++k) {
                const uint32_t o = next() % 0x10000;
                check(w, o, "plain read");
                put(w, o, static_cast<uint8_t>(next()));
            }
        };
        struct Piece {
            int32_t offset;
            uint32_t width, pitch, count, limit;
            bool whole;
        };
        std::vector<Piece> last;
        // A hinted bank: its pieces' bytes, those of whole pieces all
        // written first, then those of the others each read (it must show
        // the bank) and a third written.
        const auto hinted = [&](uint8_t* w) {
            std::vector<Piece> pieces;
            const uint32_t shape = next() % 4;
            const auto rows = [&] {
                const uint32_t pitch = 64 + next() % 1500;
                const uint32_t width = 1 + next() % pitch;
                const auto offset = static_cast<int32_t>(next() % 3000) - 1500;
                const uint32_t count = 1 + next() % kind.maxRows;
                const bool whole = next() % 2 == 0;
                const uint32_t limit = next() % 3 == 0 ? step : 0x10000;
                return Piece{offset, width, pitch, count, limit, whole};
            };
            if (shape == 0 && !last.empty()) {  // the same rows as the last hinted bank
                pieces = last;
                for (Piece& p : pieces) p.whole = next() % 2 == 0;
            } else if (shape == 1) {  // pieces: rows and single bytes
                for (uint32_t k = 0, n = 1 + next() % 3; k < n; ++k) pieces.push_back(rows());
                std::vector<int32_t> bytes(1 + next() % 40);
                for (int32_t& b : bytes) b = static_cast<int32_t>(next() % 0x10000);
                for (int32_t b : bytes) pieces.push_back(Piece{b, 1, 1, 1, 0x10000, false});
            } else {
                pieces.push_back(rows());
            }
            for (const Piece& p : pieces) {
                if (p.width == 1 && p.count == 1 && !p.whole && next() % 2 == 0) {
                    pc::windowBytes(0, &p.offset, 1);
                } else {
                    pc::windowRows(0, p.offset, p.width, p.pitch, p.count, p.limit, p.whole);
                }
            }
            if (kind.interrupts && next() % 8 == 0) {
                // Subfunction 2 fails: the hint waits for no later call.
                ASSERT_EQ(video(0x4F05, 0x0200, 0, 0).ax(), 0x014F);
                bank(next() % banks);
                for (uint32_t o = 0; o < 0x10000; o += 61) check(w, o, "after a failed call");
                plain(w, 30);
                return;
            }
            last = pieces;
            bank(next() % banks);
            bool whole = false;
            for (const Piece& p : pieces) whole = whole || p.whole;
            // An interrupt handler sees the bank whole: before the program
            // wrote its rows when it reads them, or after it wrote them all.
            const bool interrupt = kind.interrupts && next() % 4 == 0;
            const auto interrupted = [&] {
                m.vga().interrupted();
                for (uint32_t o = 0; o < 0x10000; o += 61) check(w, o, "interrupted");
            };
            if (interrupt && !whole) interrupted();
            for (const bool writesAll : {true, false}) {
                for (const Piece& p : pieces) {
                    if (p.whole != writesAll) continue;
                    const int64_t end = std::min<int64_t>(p.limit, 0x10000);
                    for (uint32_t r = 0; r < p.count; ++r) {
                        const int64_t start = int64_t{p.offset} + int64_t{r} * p.pitch;
                        for (int64_t o = std::max<int64_t>(start, 0); o < std::min<int64_t>(start + p.width, end);
                             ++o) {
                            const auto at = static_cast<uint32_t>(o);
                            if (!p.whole) {
                                check(w, at, "reads");
                                if (next() % 3 != 0) continue;
                            }
                            put(w, at, static_cast<uint8_t>(next()));
                        }
                    }
                }
            }
            if (interrupt && whole) interrupted();
            if (kind.interrupts && next() % 8 == 0) {
                // A bank past video memory fails and leaves the window on
                // its bank, whole.
                ASSERT_EQ(video(0x4F05, 0, 0, static_cast<uint16_t>(banks)).ax(), 0x014F);
                for (uint32_t o = 0; o < 0x10000; o += 61) check(w, o, "failed call");
            }
        };
        const auto body = [&] {
            ASSERT_EQ(video(0x4F02, 0x101).ax(), 0x004F);
            uint8_t* w = window();
            for (int round = 0; round < 400; ++round) {
                SCOPED_TRACE(round);
                const uint32_t what = next() % 6;
                if (what == 0) {  // plain bytes through the window where it is
                    plain(w, 50);
                } else if (what == 1) {  // a bank change without a hint
                    bank(next() % banks);
                } else if (what == 2) {  // the host writes, then syncs
                    m.vga().syncWindows();
                    uint8_t* memory = m.vga().memory();
                    for (int k = 0; k < 20; ++k) {
                        const uint32_t at = next() % kMemory;
                        memory[at] = flat[at] = static_cast<uint8_t>(next());
                    }
                    m.vga().syncWindows();
                } else {
                    // Hinted banks one after the other; until the next bank
                    // call the program touches nothing else, but a retrace
                    // may come in between.
                    for (uint32_t period = 0, periods = 1 + next() % 3; period < periods; ++period) hinted(w);
                    if (what == 3) m.vga().syncWindows();
                    if (next() % 3 == 0) {
                        // The hinted period ends here; the program goes on
                        // in the same bank anywhere.
                        pc::windowWhole(0);
                        plain(w, 50);
                    }
                    bank(what == 4 ? 0 : next() % banks);
                }
                for (uint32_t o = 0; o < 0x10000; o += 97) check(w, o, "after the round");
            }
            m.vga().syncWindows();
            EXPECT_EQ(std::memcmp(m.vga().memory(), flat.data(), kMemory), 0) << "video memory";
        };
        m.run([&] {
            body();
            return 0;
        });
    }
}

TEST(Vbe, WindowCallFailures) {
    pc::Machine m(quiet());
    m.run([&] {
        EXPECT_EQ(video(0x4F05, 0, 0, 0).ax(), 0x014F) << "text mode";
        video(0x0013);
        EXPECT_EQ(video(0x4F05, 0, 0, 0).ax(), 0x014F) << "mode 13h has no banks";
        video(0x4F02, 0x101);
        EXPECT_EQ(video(0x4F05, 0x0001, 0, 0).ax(), 0x014F) << "window B not supported";
        EXPECT_EQ(video(0x4F05, 0x0002, 0, 0).ax(), 0x014F) << "no window 2";
        EXPECT_EQ(video(0x4F05, 0x0200, 0, 0).ax(), 0x014F) << "no subfunction 2";
        EXPECT_EQ(m.vga().counters.bankCalls, 5u) << "failed calls are counted too";
        return 0;
    });
}

TEST(Dac, AutoIncrementWrapsAndMasksToSixBits) {
    pc::Machine m(quiet());
    m.run([&] {
        pc::outp(0x3C8, 254);
        const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 0x47, 0xC8, 63};
        for (uint8_t b : bytes) pc::outp(0x3C9, b);
        // Two components of the next entry stay latched until the third.
        pc::outp(0x3C9, 40);
        pc::outp(0x3C9, 41);
        const uint8_t* dac = m.vga().dac();
        EXPECT_EQ(dac[254 * 3 + 0], 1);
        EXPECT_EQ(dac[255 * 3 + 2], 6);
        EXPECT_EQ(dac[0], 0x07);
        EXPECT_EQ(dac[1], 0x08);
        EXPECT_EQ(dac[2], 63);
        EXPECT_EQ(dac[3], 0);
        EXPECT_EQ(pc::inp(0x3C8), 1);
        EXPECT_EQ(m.vga().counters.dacWrites, 11u);

        pc::outp(0x3C7, 255);
        EXPECT_EQ(pc::inp(0x3C7), 3);
        const uint8_t expect[] = {4, 5, 6, 7, 8, 63, 0, 0, 0};
        for (uint8_t e : expect) EXPECT_EQ(pc::inp(0x3C9), e);
        return 0;
    });
}

TEST(Retrace, SeventyHertzOnTheVirtualClock) {
    pc::Machine m(quiet());
    m.run([&] {
        std::vector<int64_t> starts, ends;
        int displayToggles = 0;
        uint8_t last = pc::inp(0x3DA);
        while (pc::nowNanos() < pc::kNanosPerSecond / 2) {
            uint8_t s = pc::inp(0x3DA);
            if ((s & 8) && !(last & 8)) starts.push_back(pc::nowNanos());
            if (!(s & 8) && (last & 8)) ends.push_back(pc::nowNanos());
            displayToggles += (s & 1) != (last & 1);
            last = s;
        }
        EXPECT_EQ(starts.size(), 35u) << "frames 1..35 of the first half second";
        for (size_t i = 1; i < starts.size(); ++i) {
            int64_t period = starts[i] - starts[i - 1];
            EXPECT_NEAR(double(period), 1e9 / 70, 3000.0) << "frame " << i;
        }
        size_t e = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            while (e < ends.size() && ends[e] <= starts[i]) ++e;
            if (e == ends.size()) break;
            EXPECT_NEAR(double(ends[e] - starts[i]), double(pc::Vga::kRetraceNanos), 3000.0) << "frame " << i;
        }
        EXPECT_GT(displayToggles, 100 * int(starts.size())) << "bit 0 follows the scan lines";
        EXPECT_EQ(m.vga().counters.retraceWaits, starts.size());
        return 0;
    });
}

TEST(Retrace, BackEndIsCalledAtEveryRetraceWithTheFrameInVideoMemory) {
    struct Recorder : pc::Backend {
        void retrace(pc::Machine& machine) override {
            times.push_back(machine.now());
            pixels.push_back(machine.vga().memory()[321]);
        }
        std::vector<int64_t> times;
        std::vector<uint8_t> pixels;
    };
    pc::Machine m(quiet());
    Recorder recorder;
    m.setBackend(&recorder);
    m.run([&] {
        video(0x0013);
        window()[321] = 0x42;  // no BIOS call after it: the presentation brings it in
        while (pc::nowNanos() < pc::kNanosPerSecond) pc::idle();
        return 0;
    });
    m.setBackend(nullptr);
    ASSERT_EQ(recorder.times.size(), 70u);
    for (size_t i = 0; i < recorder.times.size(); ++i) {
        // Idle wakes at the retrace; the call that notices it costs its slice.
        int64_t start = pc::Vga::frameStart(int64_t(i) + 1);
        EXPECT_GE(recorder.times[i], start) << "frame " << i + 1;
        EXPECT_LE(recorder.times[i], start + 2 * m.config().callCostNanos) << "frame " << i + 1;
    }
    EXPECT_EQ(recorder.pixels.front(), 0x42);
}

TEST(Retrace, HeadlessBackEndCountsRetraces) {
    pc::Machine m(quiet());
    pc::HeadlessBackend headless;
    m.setBackend(&headless);
    m.run([&] {
        while (pc::nowNanos() < pc::kNanosPerSecond) pc::idle();
        return 0;
    });
    m.setBackend(nullptr);
    EXPECT_EQ(headless.retraces, 70u);
}

TEST(Crtc, OffsetRegisterAndLogicalScanLineSetThePitch) {
    pc::Machine m(quiet());
    m.run([&] {
        video(0x0013);
        pc::outp(0x3D4, 0x13);
        EXPECT_EQ(pc::inp(0x3D5), 0x28) << "mode 13h: 40 x 8 = 320 bytes";
        video(0x4F02, 0x101);
        EXPECT_EQ(m.vga().pitch(), 640u);
        pc::outp(0x3D4, 0x13);
        pc::outp(0x3D5, 0x80);
        EXPECT_EQ(m.vga().pitch(), 1024u);
        pc::Regs r = video(0x4F06, 0x0001);
        EXPECT_EQ(r.ax(), 0x004F);
        EXPECT_EQ(r.bx(), 1024);
        EXPECT_EQ(r.cx(), 1024);
        EXPECT_EQ(r.dx(), 1024) << "lines in 1 MB";

        r = video(0x4F06, 0x0000, 800);
        EXPECT_EQ(r.ax(), 0x004F);
        EXPECT_EQ(r.bx(), 800);
        EXPECT_EQ(m.vga().pitch(), 800u);
        pc::outp(0x3D4, 0x13);
        EXPECT_EQ(pc::inp(0x3D5), 100);

        pc::outpw(0x3D4, 0x5013);  // index and data in one word write
        EXPECT_EQ(m.vga().pitch(), 640u);

        struct Row {
            uint16_t request;
            uint16_t ax;
            uint32_t pitch;
        };
        const Row rows[] = {
            {100, 0x004F, 640},    // never below the mode's width
            {1001, 0x004F, 1008},  // whole 8-byte units
            {2040, 0x004F, 2040},  // the largest the offset register holds
            {2048, 0x014F, 2040},  // refused: the pitch stays
            {4096, 0x014F, 2040},
        };
        for (const Row& row : rows) {
            EXPECT_EQ(video(0x4F06, 0x0000, row.request).ax(), row.ax) << row.request;
            EXPECT_EQ(m.vga().pitch(), row.pitch) << row.request;
        }
        video(0x4F02, 0x101);
        EXPECT_EQ(m.vga().pitch(), 640u) << "a mode set brings the mode's own pitch";
        return 0;
    });
}

}  // namespace
