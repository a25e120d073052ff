// The demo data builder: layout, content, the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/hostfile.h"
#include "tools/lib/pqd.h"
#include "tools/lib/wrk.h"
#include "tests/support/programstate.h"

namespace {

namespace fs = std::filesystem;

// Every file below `root`, by its path relative to it, with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        std::string relative = e.path().lexically_relative(root).generic_string();
        if (e.is_regular_file()) {
            std::string error;
            EXPECT_TRUE(tools::ReadHostFile(e.path(), files[relative], error)) << error;
        } else {
            files[relative + "/"];
        }
    }
    return files;
}

// 1 to 8 of A-Z 0-9 _ $ ! -, then optionally a dot and 1 to 3 more.
bool IsShortUpperCaseName(const std::string& name) {
    auto allowed = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("_$!-", c); };
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "X" : name.substr(dot + 1);
    return !base.empty() && base.size() <= 8 && !extension.empty() && extension.size() <= 3 &&
           std::all_of(base.begin(), base.end(), allowed) && std::all_of(extension.begin(), extension.end(), allowed);
}

// The data set as mkdemo writes it; the films (flown) when asked.
tools::DemoTree Build(const fs::path& outdir, bool films = false) {
    tools::DemoTree tree = tools::DemoTreeCreate(outdir);
    tools::DemoBuild(tree);
    if (films) tools::DemoWriteFilms(tree);
    return tree;
}

// The cases that only read the data set share one, written with the films
// by the first case that asks for it.
class Demo : public ProgramStateTest {
protected:
    static const tools::DemoTree& Shared() {
        if (!shared_) {
            folder_ = fs::temp_directory_path() / ("orvik-tools-Demo-" + std::to_string(getpid()));
            fs::remove_all(folder_);
            shared_ = std::make_unique<tools::DemoTree>(Build(folder_, true));
        }
        return *shared_;
    }

    static void TearDownTestSuite() {
        shared_.reset();
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }

    static inline std::unique_ptr<tools::DemoTree> shared_;
    static inline fs::path folder_;
};

TEST_F(Demo, TwoRunsWriteTheSameBytesAndReplaceTheOldTrees) {
    ScratchDir dir;
    Shared();
    // A second run over an old tree: the drive roots are replaced, nothing
    // else is touched.
    fs::create_directories(dir.path / "two" / "c" / "OLD");
    fs::create_directories(dir.path / "two" / "d");
    std::string error;
    ASSERT_TRUE(tools::WriteHostFile(dir.path / "two" / "d" / "STALE.TXT", {1}, error)) << error;
    ASSERT_TRUE(tools::WriteHostFile(dir.path / "two" / "KEEP.TXT", {2}, error)) << error;
    Build(dir.path / "two", true);
    EXPECT_TRUE(fs::exists(dir.path / "two" / "KEEP.TXT"));
    fs::remove(dir.path / "two" / "KEEP.TXT");
    auto one = Snapshot(folder_);
    auto two = Snapshot(dir.path / "two");
    ASSERT_EQ(one.size(), two.size());
    for (const auto& [path, bytes] : one) {
        ASSERT_TRUE(two.count(path)) << path;
        EXPECT_TRUE(two[path] == bytes) << path << " differs";
    }
}

TEST_F(Demo, TreesHaveTheFolderLayoutAndOnlyUpperCaseShortNames) {
    const tools::DemoTree& tree = Shared();
    EXPECT_EQ(tree.install, folder_ / "c" / "QENDEMO");
    EXPECT_EQ(tree.cd, folder_ / "d" / "QENDEMO");
    for (const char* folder : {"RESOURCE", "MISSION", "CP320", "CP640", "RES320", "RES640"}) {
        EXPECT_TRUE(fs::is_directory(tree.install / folder)) << folder;
        EXPECT_TRUE(fs::is_directory(tree.cd / folder)) << folder;
    }
    EXPECT_TRUE(fs::is_directory(tree.cd / "ASTREAM"));
    for (const fs::path& root : {tree.c, tree.d}) {
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
            EXPECT_TRUE(IsShortUpperCaseName(e.path().filename().string())) << e.path();
        }
    }
    // The summary names every file by its DOS path.
    ASSERT_FALSE(tree.written.empty());
    bool probe = false;
    for (const tools::DemoFileNote& f : tree.written) {
        probe = probe || f.dosPath == "D:\\QENDEMO\\ASTREAM\\A.WRK";
    }
    EXPECT_TRUE(probe);
}

TEST_F(Demo, TestResourcesAndFilms) {
    const tools::DemoTree& tree = Shared();
    for (const fs::path& root : {tree.install, tree.cd}) {
        tools::PqdContainer test;
        tools::PqdContainer shadow;
        std::string error;
        ASSERT_TRUE(tools::PqdReadFile(root / "RESOURCE" / "TEST.PQD", tools::PqdForm::Directory, test, error))
            << error;
        ASSERT_TRUE(tools::PqdReadFile(root / "RESOURCE" / "SHADOW.PQD", tools::PqdForm::Directory, shadow, error))
            << error;
        // 2 palettes, a font, 2 palettes, 6 cels, an animation, a text, input
        // trees; then the films' 4 films, 2 palettes, 4 cels, an animation and
        // 2 sounds.
        ASSERT_EQ(test.resources.size(), 26u);
        EXPECT_EQ(test.resources[0].type, "PLTT");
        EXPECT_EQ(test.resources[0].name, "test");
        EXPECT_EQ(test.resources[0].data.size(), 768u);
        EXPECT_EQ(test.resources[1].type, "FONT");
        EXPECT_EQ(test.resources[1].data.size(), 1200u);
        EXPECT_EQ(tools::PqdDataPosition(test, tools::PqdForm::Directory, 1), 1232u);  // 32 + 26 x 16 + 16 + 768
        EXPECT_EQ(test.resources[11].type, "TEXT");
        EXPECT_EQ(test.resources[12].type, "INPT");
        // The palette: entries 0 to 254, no cycles; the font: 132 characters of 8x8.
        const std::vector<uint8_t>& palette = test.resources[0].data;
        EXPECT_EQ(palette[0], 0);
        EXPECT_EQ(palette[1], 254);
        EXPECT_EQ(palette[767], 0);
        const std::vector<uint8_t>& font = test.resources[1].data;
        EXPECT_EQ(font[0] | font[1] << 8, 32);
        EXPECT_EQ(font[2] | font[3] << 8, 132);
        EXPECT_EQ(font[4], 8);
        EXPECT_EQ(font[6], 8);
        // The second container holds the same type and name with other data.
        ASSERT_EQ(shadow.resources.size(), 1u);
        EXPECT_EQ(shadow.resources[0].type, "PLTT");
        EXPECT_EQ(shadow.resources[0].name, test.resources[0].name);
        EXPECT_NE(shadow.resources[0].data, palette);
        std::vector<std::string> films;
        for (const tools::PqdResource& r : test.resources)
            if (r.type == "FILM") films.push_back(r.name);
        EXPECT_EQ(films, (std::vector<std::string>{"demo", "opcodes", "twodelt", "noanim"}));
    }
    // The shell's resource file on both trees and the installer's on the CD
    // carry the standard palette and their images.
    const std::vector<std::string> shell = {"PLTT standard", "ANIM icons", "ANIM cursors", "FONT font8", "FONT font6"};
    const std::vector<std::string> installer = {"PLTT standard", "PLTT back", "PLTT backlow", "DELT back",
                                                "DELT backlow", "ANIM icons", "FONT font8", "FONT font6"};
    for (const auto& [file, names] : {std::pair{tree.install / "RESOURCE" / "DRAVON.PQD", shell},
                                      {tree.cd / "RESOURCE" / "DRAVON.PQD", shell},
                                      {tree.cd / "RESOURCE" / "INSTALL.PQD", installer}}) {
        tools::PqdContainer c;
        std::string error;
        ASSERT_TRUE(tools::PqdReadFile(file, tools::PqdForm::Directory, c, error)) << file << ": " << error;
        std::vector<std::string> found;
        for (const tools::PqdResource& r : c.resources) found.push_back(r.type + " " + r.name);
        EXPECT_EQ(found, names) << file;
        // The game's standard palette holds all 256 entries, the installer's
        // entries 0 to 127 (its background palettes hold the rest).
        EXPECT_EQ(c.resources[0].data.size(), 2u + 3 * (names == installer ? 128 : 256) + 1) << file;
    }
    EXPECT_FALSE(fs::exists(tree.install / "RESOURCE" / "INSTALL.PQD"));
    // The films: a header, the snapshot and 8 bytes a record, each with its
    // hash list.
    for (const char* film : {"FILM1", "FILM2"}) {
        const uintmax_t size = fs::file_size(tree.install / (std::string(film) + ".CLP"));
        EXPECT_GT(size, 6u + 49649u) << film;
        EXPECT_EQ((size - 6 - 49649) % 8, 0u) << film;
        EXPECT_TRUE(fs::exists(tree.install / (std::string(film) + ".HSH"))) << film;
    }
}

TEST_F(Demo, StreamsAreValidWithTheirSizesAndA_WrkUsesEveryCoding) {
    const tools::DemoTree& tree = Shared();
    struct Row {
        const char* name;
        uintmax_t least;
        uintmax_t most;
    };
    const Row rows[] = {{"A.WRK", 16384, UINTMAX_MAX}, {"S20000.WRK", 20000, 20000}, {"SHORT.WRK", 1, 8191}};
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::ReadHostFile(tree.cd / "ASTREAM" / row.name, bytes, error)) << error;
        EXPECT_GE(bytes.size(), row.least) << row.name;
        EXPECT_LE(bytes.size(), row.most) << row.name;
        std::vector<tools::WrkPicture> pictures;
        tools::WrkCounts n;
        ASSERT_TRUE(tools::WrkDecodeStream(bytes.data(), bytes.size(), pictures, &n, error)) << row.name << ": " << error;
        EXPECT_GE(pictures.size(), 2u) << row.name;
        if (std::string(row.name) == "A.WRK") {
            for (uint32_t count : {n.unchangedBlocks, n.offsetCopyBlocks, n.maskedCopyBlocks, n.runBlocks,
                                   n.literalRuns, n.copyRuns, n.fillRuns, n.skipRuns}) {
                EXPECT_GT(count, 0u);
            }
        }
    }
}

// What the installer copies lies in D:\QENDEMO, its current directory on
// the CD; the CD's root holds nothing but that folder.
TEST_F(Demo, TheCdCarriesTheInstallersFiles) {
    ScratchDir dir;
    tools::DemoTree tree = Build(dir.path);
    auto read = [](const fs::path& path) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tools::ReadHostFile(path, bytes, error)) << error;
        return bytes;
    };
    std::vector<std::string> root;
    for (const fs::directory_entry& e : fs::directory_iterator(tree.d)) root.push_back(e.path().filename().string());
    EXPECT_EQ(root, std::vector<std::string>{"QENDEMO"});

    const std::vector<uint8_t> pilot = read(tree.cd / "DEMO.KPL");
    EXPECT_EQ(pilot.size(), 3856u);
    EXPECT_EQ(pilot, read(tree.install / "DEMO.KPL"));
    EXPECT_EQ(read(tree.cd / "KALIX.EXE"), read(tree.install / "KALIX.EXE"));
    EXPECT_EQ(read(tree.cd / "INSTREC.CFG"), (std::vector<uint8_t>{'1', '\r', '\n'}));
    EXPECT_EQ(read(tree.cd / "INSTMAX.CFG"), (std::vector<uint8_t>{'2', '\r', '\n'}));

    // READ.ME: DOS lines, about a hundred, some empty, one longer than the
    // viewer's 255-character pieces.
    const std::vector<uint8_t> readme = read(tree.cd / "READ.ME");
    ASSERT_GE(readme.size(), 2u);
    EXPECT_EQ(readme[readme.size() - 2], '\r');
    EXPECT_EQ(readme.back(), '\n');
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < readme.size(); ++i) {
        if (readme[i] == '\r') {
            ASSERT_LT(i + 1, readme.size());
            ASSERT_EQ(readme[i + 1], '\n') << "a CR without its LF at " << i;
            lines.push_back(line);
            line.clear();
            ++i;
            continue;
        }
        ASSERT_NE(readme[i], '\n') << "a LF without its CR at " << i;
        ASSERT_TRUE(readme[i] >= 32 && readme[i] <= 126) << "byte " << int(readme[i]) << " at " << i;
        line += static_cast<char>(readme[i]);
    }
    EXPECT_GE(lines.size(), 90u);
    EXPECT_LE(lines.size(), 160u);
    EXPECT_GT(std::count(lines.begin(), lines.end(), std::string()), 5);
    // A DOS read-me of 80 columns (the viewer's split of longer lines is
    // tested on files of its own).
    for (const std::string& l : lines) EXPECT_LE(l.size(), 80u) << l;
}

TEST_F(Demo, NamesThatAreNotShortUpperCaseNamesAreRefused) {
    ScratchDir dir;
    tools::DemoTree tree = tools::DemoTreeCreate(dir.path);
    for (const char* name : {"lower.pqd", "TOOLONGNAME.PQD", "A.LONG", "A.", ".PQD", "A B.PQD"}) {
        EXPECT_THROW(tools::DemoWrite(tree, tree.install / name, {1}, ""), std::runtime_error) << name;
        EXPECT_FALSE(fs::exists(tree.install / name)) << name;
    }
    EXPECT_THROW(tools::DemoWrite(tree, dir.path / "ELSE.TXT", {1}, ""), std::runtime_error);
    tools::DemoWrite(tree, tree.install / "OK.TXT", {1}, "");
    ASSERT_EQ(tree.written.size(), 1u);
    EXPECT_EQ(tree.written[0].dosPath, "C:\\QENDEMO\\OK.TXT");
}

// The installer's backgrounds use only the upper half of the palette (the
// standard palette is shown over the lower half after them), and the sky
// stays calm where the menu's buttons and panel sit.
TEST_F(Demo, TheInstallersBackgroundsKeepToTheUpperHalfAndACalmMiddle) {
    for (const auto& [width, height] : {std::pair{640, 480}, {320, 200}}) {
        SCOPED_TRACE(width);
        const tools::CelPicture p = tools::DemoInstallerBackground(width, height);
        ASSERT_EQ(p.pixels.size(), size_t(width) * size_t(height));
        size_t stars = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t v = p.pixels[size_t(y) * size_t(width) + size_t(x)];
                ASSERT_GE(v, tools::kDemoInstallerBackFirst);
                const bool star = v >= tools::kDemoInstallerStarFirst;
                stars += star ? 1 : 0;
                // The buttons' column and the panel's band, in 640 x 480 terms.
                const int sx = x * 640 / width, sy = y * 480 / height;
                const bool buttons = sx >= 250 && sx < 390 && sy >= 165 && sy < 275;
                const bool panel = sx >= 30 && sx < 610 && sy >= 387;
                if (buttons || panel) {
                    ASSERT_FALSE(star) << x << ", " << y;
                }
            }
        }
        EXPECT_GT(stars, size_t(width) * size_t(height) / 1000);
        // The sky darkens upwards.
        EXPECT_LT(p.pixels[0], p.pixels[size_t(height - 1) * size_t(width)]);
    }
}

}  // namespace
