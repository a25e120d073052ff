// The pqd program: pack a folder or a manifest, list, extract.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/tools/toolstest.h"
#include "tools/lib/hostfile.h"
#include "tools/lib/pqd.h"
#include "tools/lib/pqdtool.h"

namespace {

namespace fs = std::filesystem;
using tools::PqdContainer;
using tools::PqdForm;

// The exit code and everything the tool wrote to each stream, as captured by Pqd below.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the tool in-process with string streams in place of standard output and error.
ToolRun Pqd(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = tools::PqdToolRun(args, out, err);
    return {code, out.str(), err.str()};
}

// Parent folders are created first. A failed write stops only this helper, through the ASSERT.
void Put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::string error;
    ASSERT_TRUE(tools::WriteHostFile(path, std::vector<uint8_t>(text.begin(), text.end()), error)) << error;
}

std::string Get(const fs::path& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::ReadHostFile(path, bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

PqdContainer Read(const fs::path& path, PqdForm form) {
    PqdContainer c;
    std::string error;
    EXPECT_TRUE(tools::PqdReadFile(path, form, c, error)) << error;
    return c;
}

// Types are always four characters, so a three-letter folder type shows up padded, as in "RAW
// /PIC".
std::vector<std::string> Names(const PqdContainer& c) {
    std::vector<std::string> names;
    for (const auto& r : c.resources) {
        names.push_back(r.type + "/" + r.name);
    }
    return names;
}

// Packing a folder reads in/TYPE/NAME files. The packed order is sorted by type and then name, not
// by creation order, and the folder "RAW" becomes type "RAW " with a trailing space. Each step
// runs once per form.
TEST(PqdTool, PacksAFolderListsAndExtractsIt) {
    ScratchDir dir;
    Put(dir.path / "in" / "PLTT" / "TEST", std::string(768, 'p'));
    Put(dir.path / "in" / "FONT" / "TEST", std::string(1200, 'f'));
    Put(dir.path / "in" / "FONT" / "SMALLFNT", "s");
    Put(dir.path / "in" / "RAW" / "PIC", "raw");
    for (PqdForm form : {PqdForm::Directory, PqdForm::Headerless}) {
        std::vector<std::string> flag;
        if (form == PqdForm::Headerless) {
            flag.push_back("--headerless");
        }
        fs::path pqd = dir.path / "OUT.PQD";
        // The form flag goes right after the subcommand, at index 1.
        auto with = [&flag](std::vector<std::string> args) {
            args.insert(args.begin() + 1, flag.begin(), flag.end());
            return args;
        };
        ToolRun pack = Pqd(with({"pack", pqd.string(), (dir.path / "in").string()}));
        ASSERT_EQ(pack.code, 0) << pack.err;
        PqdContainer c = Read(pqd, form);
        EXPECT_EQ(Names(c), (std::vector<std::string>{"FONT/SMALLFNT", "FONT/TEST", "PLTT/TEST", "RAW /PIC"}));
        EXPECT_EQ(c.resources[3].data, (std::vector<uint8_t>{'r', 'a', 'w'}));

        ToolRun list = Pqd(with({"list", pqd.string()}));
        ASSERT_EQ(list.code, 0) << list.err;
        EXPECT_NE(list.out.find("4 resources"), std::string::npos) << list.out;
        std::string position = std::to_string(tools::PqdDataPosition(c, form, 2));
        // The listing line pads the type to 6 and the name to 10 characters. It then right-aligns
        // the data position in 10 columns and the size in 12. Position is the only column that
        // varies with the form.
        EXPECT_NE(list.out.find("PLTT  TEST      " + std::string(10 - position.size(), ' ') + position + "         768"),
                  std::string::npos)
            << list.out;

        fs::path outdir = dir.path / "out";
        // Clearing the folder keeps files from the previous form's run out of this extract.
        fs::remove_all(outdir);
        ToolRun extract = Pqd(with({"extract", pqd.string(), outdir.string()}));
        ASSERT_EQ(extract.code, 0) << extract.err;
        EXPECT_EQ(Get(outdir / "RAW" / "PIC"), "raw");
        EXPECT_EQ(Get(outdir / "FONT" / "TEST"), std::string(1200, 'f'));
        // Packing the extracted folder gives the same file again.
        fs::path again = dir.path / "AGAIN.PQD";
        ASSERT_EQ(Pqd(with({"pack", again.string(), outdir.string()})).code, 0);
        // The extract-then-pack round trip must give the same bytes in both forms.
        EXPECT_EQ(Get(again), Get(pqd));
    }
}

// Manifest lines are TYPE NAME path, with paths relative to the manifest's folder. '#' comments
// and blank lines are skipped, runs of spaces separate fields, and trailing spaces and CR are
// dropped while a space inside the path is kept. Entries keep the manifest's order, duplicates
// included.
TEST(PqdTool, PacksAManifestInItsOrder) {
    ScratchDir dir;
    Put(dir.path / "files" / "pal.bin", "PAL");
    Put(dir.path / "files" / "with space.bin", "SPACE");
    Put(dir.path / "list.txt",
        "# palettes first\n"
        "PLTT  TEST   files/pal.bin\n"
        "\n"
        "RAW ABCDEFGH files/with space.bin  \r\n"
        "PLTT TEST files/with space.bin\n");
    fs::path pqd = dir.path / "M.PQD";
    ToolRun pack = Pqd({"pack", pqd.string(), "--manifest", (dir.path / "list.txt").string()});
    ASSERT_EQ(pack.code, 0) << pack.err;
    PqdContainer c = Read(pqd, PqdForm::Directory);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"PLTT/TEST", "RAW /ABCDEFGH", "PLTT/TEST"}));
    EXPECT_EQ(c.resources[1].data, (std::vector<uint8_t>{'S', 'P', 'A', 'C', 'E'}));

    // The second PLTT TEST is shadowed by the first: extract keeps the first.
    ToolRun extract = Pqd({"extract", pqd.string(), (dir.path / "out").string()});
    // A shadowed duplicate is only a warning: extract still exits with 0.
    ASSERT_EQ(extract.code, 0) << extract.err;
    EXPECT_NE(extract.err.find("shadowed by resource 0"), std::string::npos) << extract.err;
    EXPECT_EQ(Get(dir.path / "out" / "PLTT" / "TEST"), "PAL");
}

TEST(PqdTool, ReportsBadUseAndBadInput) {
    ScratchDir dir;
    Put(dir.path / "in" / "PLTT" / "NINECHARS", "x");
    Put(dir.path / "stray" / "LOOSE", "x");
    Put(dir.path / "bad.txt", "PLTT ONLYNAME\n");
    Put(dir.path / "badtype.txt", "# a comment\nPLTTS NAME bad.txt\n");
    Put(dir.path / "longtype" / "PALETTE" / "X", "x");
    Put(dir.path / "missing.txt", "PLTT NAME nothere.bin\n");
    Put(dir.path / "NOTPQD", "this is not a container");
    struct Row {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    std::string d = dir.path.string();
    // Exit code 2 marks bad usage (wrong arguments, unknown subcommand or option) and 1 marks bad
    // input. Each row's message is a fragment looked for on the error stream.
    const Row rows[] = {
        {{}, 2, "usage: pqd pack"},
        {{"pack", d + "/X.PQD"}, 2, "usage"},
        {{"list", "a", "b"}, 2, "usage"},
        {{"frobnicate", "a"}, 2, "usage"},
        {{"list", "--bogus", "a"}, 2, "unknown option --bogus"},
        {{"pack", d + "/X.PQD", d + "/in"}, 1, "NINECHARS"},
        {{"pack", d + "/X.PQD", d + "/stray"}, 1, "not a type folder"},
        {{"pack", d + "/X.PQD", d + "/none"}, 1, "cannot list"},
        {{"pack", d + "/X.PQD", "--manifest", d + "/bad.txt"}, 1, "bad.txt:1: expected"},
        {{"pack", d + "/X.PQD", "--manifest", d + "/badtype.txt"}, 1, "badtype.txt:2: type 'PLTTS'"},
        {{"pack", d + "/X.PQD", d + "/longtype"}, 1, "PALETTE: type 'PALETTE'"},
        {{"pack", d + "/X.PQD", "--manifest", d + "/missing.txt"}, 1, "nothere.bin: cannot open"},
        {{"list", d + "/NOTPQD"}, 1, "no directory"},
        {{"extract", d + "/NOTPQD", d + "/out"}, 1, "no directory"},
    };
    for (const Row& row : rows) {
        ToolRun run = Pqd(row.args);
        EXPECT_EQ(run.code, row.code) << row.message;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << row.message << " in: " << run.err;
    }
    // No failing pack leaves an output file behind.
    EXPECT_FALSE(fs::exists(dir.path / "X.PQD"));
}

// Each name would escape or misuse the output folder as a path: parent, current, or either
// separator. Extract must refuse it with code 1 before creating anything under out or out/in.
TEST(PqdTool, ExtractWritesNothingOutsideItsFolder) {
    ScratchDir dir;
    const char* names[] = {"..", ".", "a/b", "a\\b"};
    for (const char* name : names) {
        PqdContainer c;
        tools::PqdAdd(c, "PLTT", name, {1});
        std::string error;
        ASSERT_TRUE(tools::PqdWriteFile(dir.path / "BAD.PQD", c, PqdForm::Directory, error)) << error;
        ToolRun run = Pqd({"extract", (dir.path / "BAD.PQD").string(), (dir.path / "out" / "in").string()});
        EXPECT_EQ(run.code, 1) << name;
        EXPECT_NE(run.err.find("cannot be a host file name"), std::string::npos) << name << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists(dir.path / "out" / "PLTT"));
    EXPECT_FALSE(fs::exists(dir.path / "out" / "in" / "PLTT"));
}

}  // namespace
