// Fuzz target: INPT resources. The input, padded with zeros to the
// memory manager's 16-byte rounding, is a loaded resource handle; every
// tree of it (the first four) is built and held against a model of the
// format read here: the build answers a tree exactly when the trees up to
// it are well formed and its top level has an entry, and the tree holds
// exactly the nodes of that last entry's subtree. A built tree is linked as
// a root and run through input steps (pointer moves, a press, a drag and a
// release over it), ticks and draw passes, then destroyed. Trees larger
// than the small-block pool would hold are not built. No check may end the
// program; nothing stays allocated or locked.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/fuzzpqd.h"
#include "fuzz/driver/seeds.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xres.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "tools/lib/demo_input.h"
#include "tools/lib/font.h"
#include "tools/lib/inpt.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/pqd.h"
#include "tools/lib/presentstart.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 123;
constexpr int16_t kTreesTried = 4;
// Trees of more entries are not built: the pool holds about 250 nodes.
constexpr int32_t kMostEntries = 100;

struct Env {
    FuzzDrive drive{"inpt"};
    fs::path& root = drive.root;
    pc::Machine& machine = drive.machine;
    XMemPools pools{};

    Env() {
        tools::PqdContainer fonts;
        tools::PqdAdd(fonts, "FONT", "font8", tools::FontBytes(tools::DemoFont8()));
        tools::PqdAdd(fonts, "FONT", "font6", tools::FontBytes(tools::DemoFont6()));
        std::vector<uint8_t> bytes;
        std::string error;
        if (!tools::PqdEncode(fonts, tools::PqdForm::Directory, bytes, error)) std::abort();
        std::ofstream(root / "FONTS.PQD", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const int code = machine.run([&] {
            tools::StartPresentation(&pools, 0x100000, 0x13);
            XResFile* file = XResOpenFile("C:\\FONTS.PQD");
            if (file == nullptr || XFontLoad("font8", 0) != 1 || XFontLoad("font6", 1) != 1) std::abort();
            XResCloseFile(file);
            return kFinished;
        });
        if (code != kFinished) std::abort();
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

// The format as read here, over the padded bytes.
struct Model {
    const std::vector<uint8_t>& d;
    size_t at = 0;
    bool ok = true;

    bool Skip(size_t n) {
        if (!ok || n > d.size() - at) return ok = false;
        at += n;
        return true;
    }
    uint16_t Word() {
        if (!ok || d.size() - at < 2) {
            ok = false;
            return 0;
        }
        at += 2;
        return static_cast<uint16_t>(d[at - 2] | d[at - 1] << 8);
    }
    // The entries of the level and its subtrees; `last` the last entry's
    // subtree (with the entry).
    int32_t Level(int depth, int32_t* last) {
        const uint16_t count = Word();
        if (count > 0 && depth > 32) ok = false;
        int32_t total = 0;
        for (uint16_t i = 0; i < count && ok; ++i) {
            Skip(8);
            const uint16_t record = Word();
            if (record > 256) ok = false;
            Skip(record);
            const uint16_t text = Word();
            if (text > 256) ok = false;
            Skip(text);
            int32_t inner = 0;
            const int32_t sub = Level(depth + 1, &inner);
            total += 1 + sub;
            if (last != nullptr) *last = 1 + sub;
        }
        return ok ? total : 0;
    }
};

int32_t Count(const XInputNode* n) {
    int32_t total = 0;
    for (; n != nullptr; n = n->next) total += 1 + Count(n->child);
    return total;
}

void Frame(Env& env, int16_t x, int16_t y, int buttonChange) {
    XIoSetPointer(x, y);
    if (buttonChange != 0) env.machine.mouse().hostButton(1, buttonChange > 0);
    XIoUpdatePointer();
    XIoPoll();
    XInputStepAll(0);
    XInputTickAll(0);
    XInputDrawAll(0);
}

int Run(Env& env, const std::vector<uint8_t>& padded) {
    const XHandle handle = XMemHdlAllocCopy(padded.data(), static_cast<int32_t>(padded.size()), 0);
    if (handle == 0) std::abort();
    Model header{padded};
    header.Word();
    const uint16_t trees = header.Word();
    for (int16_t n = 0; header.ok && n < trees && n < kTreesTried; ++n) {
        Model m{padded};
        m.at = 4;
        int32_t entries = 0, last = 0;
        for (int16_t i = 0; i <= n && m.ok; ++i) {
            last = 0;
            entries = m.Level(1, &last);
        }
        if (m.ok && entries > kMostEntries) continue;
        const uint16_t blocks = XMemActiveHeader->livePointers;
        XInputNode* tree = XInputBuildTree(handle, n);
        if ((tree != nullptr) != (m.ok && last > 0)) std::abort();
        if (tree == nullptr) {
            if (XMemActiveHeader->livePointers != blocks) std::abort();
            continue;
        }
        if (tree->next != nullptr || Count(tree) != last) std::abort();
        XInputLinkRoot(tree);
        XInputRequestRedrawAll();
        XInputDrawAll(1);
        // Over its rect, a press, a drag off and back, a release.
        const int16_t x = static_cast<int16_t>(tree->rect.left + 3), y = static_cast<int16_t>(tree->rect.top + 3);
        Frame(env, x, y, 0);
        Frame(env, x, y, +1);
        Frame(env, 300, 190, 0);
        Frame(env, x, y, 0);
        Frame(env, x, y, -1);
        Frame(env, 160, 100, 0);
        XInputDestroyAll();
        XInpCallResetCapture();
        if (XMemActiveHeader->livePointers != blocks) std::abort();
    }
    XMemHdlFree(handle);
    return kFinished;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    if (size == 0) return 0;
    std::vector<uint8_t> padded(data, data + size);
    padded.resize((size + 15) / 16 * 16, 0);
    const FuzzRun run(env.machine, [&] { return Run(env, padded); });
    if (run.code != kFinished || !run.gaveBack(env.machine) || XInputGetRootList() != nullptr ||
        XInpCallGetCaptured() != nullptr)
        std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    tools::InptEntry slider{"s", {}, "", {}};
    slider.record.tag = "SLDR";
    slider.record.classData = tools::InptSliderData(0, 5, 1, 1);
    slider.record.layout = 0x0033;  // alignment fields of 3
    tools::InptEntry odd{"odd", {}, "x", {slider}};
    odd.record.mode = 200;
    odd.record.right = -5;
    tools::InptEntry shortRecord{"short", {}, "", {}};
    shortRecord.record.length = 3;
    tools::InptEntry button{"b", {}, "Go", {}};
    button.record.tag = "BUTN";
    button.record.right = 40;
    button.record.bottom = 20;
    button.record.layout = 0x0011;
    // The longest record and text, and both one byte longer.
    tools::InptEntry longest{"long", {}, std::string(255, 't'), {}};
    longest.record.length = 256;
    const std::vector<uint8_t> limits = tools::InptBytes({{longest}});
    std::vector<uint8_t> recordOver = limits, textOver = limits;
    tools::SetU16(recordOver, 14, 257);
    recordOver.insert(recordOver.begin() + 16 + 256, 0);
    tools::SetU16(textOver, 16 + 256, 257);
    textOver.insert(textOver.begin() + 16 + 256 + 2, 't');
    // Each widget class with its has-values word set and the values cut off.
    std::vector<tools::InptEntry> cut;
    for (const char* tag : {"SLDR", "STRG", "TEXT", "FRAM", "CHCK"}) {
        tools::InptEntry e{tag, {}, "w", {}};
        e.record.tag = tag;
        e.record.right = 60;
        e.record.bottom = 20;
        e.record.classData = {1, 0};
        e.record.length = 27;
        cut.push_back(e);
    }
    tools::InptEntry field{"f", {}, std::string(255, 'q'), {}};
    field.record.tag = "STRG";
    field.record.right = 100;
    field.record.bottom = 16;
    field.record.classData = tools::InptStringData(9);
    return {tools::InptBytes(tools::DemoTestInputTrees()),
            tools::InptBytes({cut, {field}}),
            limits,
            recordOver,
            textOver,
            tools::InptBytes({{odd, shortRecord, button}, {}, {button}}),
            {0, 0, 1, 0, 1, 0},
            {0, 0, 2, 0, 0, 0, 1, 0, 'n', 'a', 'm', 'e', 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}};
}
