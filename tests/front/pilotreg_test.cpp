// The pilot registration screen: the name field's keys, the roster read
// from folders of pilot files (pages, outcomes, damaged files), the typed
// name selecting its pilot and page, entering with a new or a listed pilot,
// pilots that may not fly, deleting with its confirmation (a file that
// stays keeps its entry, the copies of his saves go with him), saves that a
// stop left unfinished finished before the roster is listed (and other
// programs' files under the same copy names left as they are), the panel's
// effects, and the roster's fix after the pilot's computer restored a
// pilot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/flightfile.h"
#include "game/flight/pilot.h"
#include "game/front/frontopts.h"
#include "game/front/pilotreg.h"
#include "lib/present/xcanvas.h"
#include "pc/dos.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/demo_register.h"
#include "tools/lib/pilotrec.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- tables
TEST(PilotRegistrationTables, TheNameFieldTakesWhatAFileNameMayHold) {
    struct Row {
        const char* what;
        bool fileName;
        std::vector<uint16_t> keys;
        const char* text;
        int taken;  // keys the field took
    };
    const auto keys = [](const std::string& s) {
        std::vector<uint16_t> k;
        for (char c : s) k.push_back(static_cast<uint8_t>(c));
        return k;
    };
    const auto with = [](std::vector<uint16_t> k, std::initializer_list<uint16_t> more) {
        k.insert(k.end(), more);
        return k;
    };
    const Row rows[] = {
        {"letters upper case, '!' refused", true, keys("demo!"), "DEMO", 4},
        {"digits, '_' and '-' in a file name", true, keys("a_1-b"), "A_1-B", 5},
        {"blank and apostrophe refused in a file name", true, keys("o' k"), "OK", 2},
        {"eight at most: the ninth taken but not stored", true, keys("abcdefghi"), "ABCDEFGH", 9},
        {"Backspace", true, with(keys("abc"), {8}), "AB", 4},
        {"Delete", true, with(keys("abc"), {0x5300}), "AB", 4},
        {"Backspace on an empty field", true, {8, 8}, "", 2},
        {"a name: blank and apostrophe, no digits", false, keys("o'hara 7"), "O'HARA ", 7},
        {"twenty at most in a name", false, keys(std::string(25, 'x')), "XXXXXXXXXXXXXXXXXXXX", 25},
        {"extended keys refused", true, {0x4B00, 0xE0, 0x2E00}, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RegistrationText field;
        field.fileName = row.fileName;
        int taken = 0;
        for (uint16_t key : row.keys) taken += RegistrationTextKey(&field, key) ? 1 : 0;
        EXPECT_STREQ(field.text, row.text);
        EXPECT_EQ(taken, row.taken);
        EXPECT_EQ(field.changed, row.taken > 0);
    }
}

TEST(PilotRegistrationTables, RowsPagesAndTheEnterButtonsVerdict) {
    // A release y pixels below the list's top: rows of 7 from y 1.
    const std::pair<int16_t, int16_t> rows[] = {{-3, -1}, {0, -1}, {1, 0}, {7, 0}, {8, 1}, {63, 8},
                                                {64, 9}, {70, 9}, {71, -1}, {200, -1}};
    for (const auto& [y, row] : rows) EXPECT_EQ(RosterRowAt(y), row) << y;
    const std::pair<size_t, int16_t> pages[] = {{0, 1}, {1, 1}, {10, 1}, {11, 2}, {12, 2}, {20, 2}, {21, 3}, {384, 39}};
    for (const auto& [count, n] : pages) EXPECT_EQ(RosterPageCount(count), n) << count;

    RosterEntry active, captured, killed;
    captured.status = RosterCaptured;
    killed.status = RosterKilled;
    EXPECT_EQ(RegistrationPressState("", nullptr), PanelNoName);
    EXPECT_EQ(RegistrationPressState("", &killed), PanelNoName);
    EXPECT_EQ(RegistrationPressState("NEW", nullptr), PanelOpening);
    EXPECT_EQ(RegistrationPressState("ACE", &active), PanelOpening);
    EXPECT_EQ(RegistrationPressState("ACE", &killed), PanelKilled) << "byte 1 = 2";
    EXPECT_EQ(RegistrationPressState("ACE", &captured), PanelCaptured) << "byte 1 = 1";
    // The temporary pilot file's name is refused as an empty one is.
    EXPECT_EQ(RegistrationPressState("__TEMP__", nullptr), PanelRefusedName);
    EXPECT_EQ(RegistrationPressState("__temp__", &active), PanelRefusedName);
    EXPECT_EQ(RegistrationPressState("__TEMP_", nullptr), PanelOpening);
    EXPECT_EQ(RegistrationPressState("_TEMP__", nullptr), PanelOpening);
}

// ---------------------------------------------------------------- the screen
class PilotRegistrationTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        tools::DemoWriteRegisterArt(tree);
        // An empty roster: the fixture's own pilot goes.
        for (const auto& entry : fs::directory_iterator(tree.install))
            if (entry.path().extension() == ".KPL") fs::remove(entry.path());
    }

    // The pilot files and the copies of their saves.
    void RemovePilotFiles() {
        for (const auto& entry : fs::directory_iterator(tree.install)) {
            const std::string extension = entry.path().extension();
            for (const char* pilot : {".KPL", ".KPN", ".KPO", ".NEW", ".OLD"})
                if (extension == pilot) fs::remove(entry.path());
        }
    }
    void PutPilot(const std::string& name, uint8_t outcome = 0, uint8_t rank = 1) {
        const PilotRecord p = tools::DemoRosterPilot(outcome, rank);
        Put(name + ".KPL", tools::PilotFileBytes(p, p));
    }
    bool Has(const std::string& file) const { return fs::exists(Host(file)); }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const RosterEntry& e : GetPilotRoster().entries) names.emplace_back(e.name, strnlen(e.name, sizeof e.name));
        return names;
    }
    void Scan() { ASSERT_TRUE(Runs([] { ScanPilotRoster(); })); }

    ScreenId Register(const Script& script, ScreenId id = kRegistrationScreen) {
        return RunScripted(RunPilotRegistration, script, id, 1);
    }
    // `look` called at each "capture probe" of the script.
    void OnProbe(std::function<void()> look) {
        machine->onScriptEvent = [look](const pc::ScriptEvent& e) {
            if (e.text == "probe") look();
        };
    }
    static Script Probe(int ms) { return {{ms, "capture probe"}}; }
    static Script Type(int ms, const std::string& text) { return {{ms, "type " + text}}; }
    static Script Key(int ms, const std::string& key) { return {{ms, "key press " + key}}; }
    static Script Enter(int ms) { return Click(ms, 280, 115); }
    static Script RowClick(int ms, int row) { return Click(ms, 90, 102 + 4 + 7 * row); }
    static Script DeleteClick(int ms) { return Click(ms, 174, 193); }
    static Script Yes(int ms) { return Click(ms, 124, 108); }
    static Script No(int ms) { return Click(ms, 196, 108); }
    static Script Leave(int ms) { return Key(ms, "Esc"); }

    // Where the page indicator's place has colour 15.
    static std::vector<bool> IndicatorInk() {
        const uint8_t* px = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        std::vector<bool> ink;
        for (int y = 190; y < 199; ++y)
            for (int x = 90; x < 114; ++x) ink.push_back(px[y * pitch + x] == 15);
        return ink;
    }
    // The status panel's pixels (149,102-201,188) and those of its message
    // lines (from y 132 down to the rank badge).
    static std::vector<uint8_t> Pixels(int left, int top, int right, int bottom) {
        const uint8_t* px = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        std::vector<uint8_t> out;
        for (int y = top; y < bottom; ++y) out.insert(out.end(), px + y * pitch + left, px + y * pitch + right);
        return out;
    }
    static std::vector<uint8_t> MessagePixels() { return Pixels(149, 132, 201, 164); }
    static int Inked(const std::vector<bool>& ink) { return static_cast<int>(std::count(ink.begin(), ink.end(), true)); }
    static int Count(const std::vector<std::string>& names, int16_t effect) {
        int n = 0;
        for (const std::string& name : names) n += name == FrontEffectNames[effect];
        return n;
    }
};

TEST_F(PilotRegistrationTest, TheRosterIsReadFromThePilotFiles) {
    struct Pilot {
        std::string name;
        uint8_t outcome, rank;
    };
    struct Row {
        const char* what;
        std::vector<Pilot> pilots;
        std::vector<std::string> names;  // the roster, in order
        int16_t pages;
    };
    std::vector<Pilot> twelve;
    std::vector<std::string> twelveNames;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back({"P" + std::to_string(10 + i), 0, 1});
        twelveNames.push_back("P" + std::to_string(10 + i));
    }
    const Row rows[] = {
        {"no files", {}, {}, 1},
        {"twelve files: two pages", twelve, twelveNames, 2},
        {"outcomes and ranks", {{"KILLED", 2, 4}, {"CAPTIVE", 1, 2}, {"ACTIVE", 0, 5}}, {"ACTIVE", "CAPTIVE", "KILLED"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const auto& entry : fs::directory_iterator(tree.install))
            if (entry.path().extension() == ".KPL") fs::remove(entry.path());
        for (const Pilot& p : row.pilots) PutPilot(p.name, p.outcome, p.rank);
        Scan();
        EXPECT_EQ(Names(), row.names);
        const PilotRoster& r = GetPilotRoster();
        EXPECT_EQ(r.pageCount, row.pages);
        EXPECT_EQ(r.selected, -1);
        EXPECT_EQ(r.first, 0);
        for (const RosterEntry& e : r.entries) {
            for (const Pilot& p : row.pilots) {
                if (p.name != e.name) continue;
                EXPECT_EQ(e.status, p.outcome) << p.name;
                EXPECT_EQ(e.rank, p.rank) << p.name;
                EXPECT_EQ(e.score, 1000u * p.rank + 250u) << p.name;
                EXPECT_EQ(e.tour, 1) << p.name;
            }
        }
    }
}

TEST_F(PilotRegistrationTest, AFileWhoseRecordCannotBeReadKeepsAnEmptyEntry) {
    PutPilot("GOOD");
    const PilotRecord p = tools::DemoRosterPilot(0, 3);
    const std::vector<uint8_t> whole = tools::PilotRecordBytes(p);
    const std::vector<uint8_t> shortFile(whole.begin(), whole.end() - 1);
    Put("SHORT.KPL", shortFile);
    // One whole record is all the roster reads.
    Put("HALF.KPL", tools::PilotRecordBytes(p));
    Scan();
    EXPECT_EQ(Names(), (std::vector<std::string>{"GOOD", "HALF", ""}));
    EXPECT_EQ(GetPilotRoster().entries[1].rank, 3);
    EXPECT_EQ(GetPilotRoster().entries[2].rank, 0);
    EXPECT_EQ(Bytes("SHORT.KPL"), shortFile) << "read, never written";
}

// A pilot whose save the machine stopped between its two renames has no
// ".KPL" file, only the save's copies: the roster finishes the save first,
// so that he is listed and entered with his newest whole record, never
// made anew over his career.
TEST_F(PilotRegistrationTest, AnInterruptedSaveIsFinishedBeforeTheRosterIsListed) {
    const PilotRecord newer = tools::DemoRosterPilot(0, 4), older = tools::DemoRosterPilot(0, 1);
    const std::vector<uint8_t> newerFile = tools::PilotFileBytes(newer, older);
    const std::vector<uint8_t> olderFile = tools::PilotFileBytes(older, older);
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> copies;
        uint8_t rank;  // the record the pilot is listed and entered with
        std::vector<uint8_t> file;
        std::vector<std::string> left;  // copies left beside it
    };
    const Row rows[] = {
        {"stopped between the renames", {{"ACE.KPN", newerFile}, {"ACE.KPO", olderFile}}, 4, newerFile, {}},
        {"the new copy cut short since",
         {{"ACE.KPN", std::vector<uint8_t>(newerFile.begin(), newerFile.begin() + 100)}, {"ACE.KPO", olderFile}},
         1,
         olderFile,
         {"ACE.KPN"}},
        {"the earlier copy names", {{"ACE.NEW", newerFile}, {"ACE.OLD", olderFile}}, 4, newerFile, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RemovePilotFiles();
        for (const auto& [name, bytes] : row.copies) Put(name, bytes);
        PutPilot("ZED");
        CurrentPilotRecord = PilotRecord{};
        EXPECT_EQ(Register(Then(Type(400, "ace"), Enter(1200))), kRegistrationResult);
        EXPECT_EQ(Names(), (std::vector<std::string>{"ACE", "ZED"}));
        EXPECT_EQ(GetPilotRoster().entries[0].rank, row.rank);
        EXPECT_EQ(CurrentPilotRecord.rank, row.rank) << "entered with his record, not a new one";
        EXPECT_EQ(CurrentPilotRecord.scoreTotal, 1000u * row.rank + 250u);
        EXPECT_EQ(Bytes("ACE.KPL"), row.file);
        for (const char* copy : {"ACE.KPN", "ACE.KPO", "ACE.NEW", "ACE.OLD"})
            EXPECT_EQ(Has(copy), std::count(row.left.begin(), row.left.end(), copy) == 1) << copy;
    }
}

// Files of other programs may carry the earlier copy names of a pilot's
// save (".NEW", ".OLD") and a pilot file's size. Only copies that hold a
// pilot file are finished, listed and deleted with their pilot; every other
// file stays as it is, also beside a pilot's copy or file of its stem.
TEST_F(PilotRegistrationTest, OnlyPilotSavesAreFinishedAndOtherFilesStayAsTheyAre) {
    const PilotRecord newer = tools::DemoRosterPilot(0, 4), older = tools::DemoRosterPilot(0, 1);
    const std::vector<uint8_t> newerFile = tools::PilotFileBytes(newer, older);
    const std::vector<uint8_t> olderFile = tools::PilotFileBytes(older, older);
    // A record at the edge of every range the check looks at.
    PilotRecord edge = tools::DemoRosterPilot(RosterKilled, kPilotTopRank);
    edge.difficulty = 2;
    edge.orderLevel = kPilotTopOrderLevel;
    edge.currentTour = kPilotTours - 1;
    std::fill(std::begin(edge.tourStatus), std::end(edge.tourStatus), TourComplete);
    const std::vector<uint8_t> edgeFile = tools::PilotFileBytes(edge, edge);
    // A pilot file with more after it is no pilot's copy.
    std::vector<uint8_t> longerFile = newerFile;
    longerFile.resize(kPilotFileSize + 64, 0x5A);
    const auto text = [](size_t size) {
        const std::string line = "Wing meeting moved to Tuesday. Bring the convoy charts.\r\n";
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(line[i % line.size()]);
        return bytes;
    };
    const auto binary = [](size_t size, uint8_t seed) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
        return bytes;
    };
    // A pilot file but for one byte of its first record.
    const auto nearly = [&](size_t offset, uint8_t value) {
        std::vector<uint8_t> bytes = newerFile;
        bytes[offset] = value;
        return bytes;
    };
    using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
    const Files saves = {
        {"ACE.NEW", newerFile}, {"ACE.OLD", olderFile},  // the earlier copy names
        {"BEE.KPN", newerFile}, {"BEE.KPO", olderFile},  // the save's own
        {"EDGE.OLD", edgeFile},                           // only the old copy
        {"MIX.NEW", newerFile},                           // beside another program's MIX.OLD
        {"PAIR.OLD", olderFile},                          // beside another program's PAIR.NEW
    };
    const Files others = {
        {"NOTES.OLD", text(5000)},
        {"VGA.NEW", binary(kPilotFileSize, 3)},
        {"README.NEW", text(kPilotFileSize)},
        {"SCORES.OLD", binary(3 * kPilotFileSize, 1)},
        {"TOUR.NEW", nearly(616, kPilotTours)},  // a current tour past the last
        {"STATE.OLD", nearly(636, 4)},           // the last tour's state unknown
        {"MIX.OLD", text(5000)},
        {"PAIR.NEW", binary(kPilotFileSize, 9)},
        {"ZED.NEW", text(kPilotFileSize)},  // beside the pilot ZED, deleted
        {"ZED.OLD", binary(5000, 2)},
        {"LONG.OLD", longerFile},
    };
    RemovePilotFiles();
    for (const Files* files : {&saves, &others})
        for (const auto& [name, bytes] : *files) Put(name, bytes);
    PutPilot("ZED");
    std::vector<std::string> listed;
    OnProbe([&] { listed = Names(); });
    Script s = Then(Probe(300), Type(400, "zed"));
    s = Then(s, DeleteClick(1200));
    EXPECT_EQ(Register(Then(Then(s, Yes(1800)), Leave(2500))), 0);

    EXPECT_EQ(listed, (std::vector<std::string>{"ACE", "BEE", "EDGE", "MIX", "PAIR", "ZED"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"ACE", "BEE", "EDGE", "MIX", "PAIR"})) << "ZED deleted";
    const std::pair<const char*, std::vector<uint8_t>> finished[] = {
        {"ACE.KPL", newerFile}, {"BEE.KPL", newerFile}, {"EDGE.KPL", edgeFile}, {"MIX.KPL", newerFile},
        {"PAIR.KPL", olderFile}};
    for (const auto& [name, bytes] : finished) EXPECT_EQ(Bytes(name), bytes) << name;
    const uint8_t ranks[] = {4, 4, kPilotTopRank, 4, 1};
    for (size_t i = 0; i < std::size(ranks) && i < GetPilotRoster().entries.size(); ++i)
        EXPECT_EQ(GetPilotRoster().entries[i].rank, ranks[i]) << i;
    for (const char* copy : {"ACE.NEW", "ACE.OLD", "BEE.KPN", "BEE.KPO", "EDGE.OLD", "MIX.NEW", "PAIR.OLD"})
        EXPECT_FALSE(Has(copy)) << copy;
    for (const auto& [name, bytes] : others) {
        EXPECT_EQ(Bytes(name), bytes) << name << " never renamed, written or deleted";
        const std::string stem = name.substr(0, name.find('.'));
        if (stem != "MIX" && stem != "PAIR") {
            EXPECT_FALSE(Has(stem + ".KPL")) << name;
        }
    }
}

// Whether a file is a pilot file is one test, whoever asks: the roster's
// sweep (which earlier copy it finishes into a pilot's file), its delete
// (which it deletes with the pilot), the flight's reader (which it reads
// as the pilot's records when he has no file) and the installer's rule
// (which file under a name other programs could use is the demo's). A
// pilot's earlier copy is a pilot file of both records; anything longer
// than a pilot file is never a pilot's.
TEST_F(PilotRegistrationTest, OnePilotFileTestForTheRosterTheFlightAndTheInstaller) {
    const PilotRecord p = tools::DemoRosterPilot(0, 3);
    const std::vector<uint8_t> whole = tools::PilotFileBytes(p, p);
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    std::vector<uint8_t> secondText = whole;
    const std::string line = "Wing meeting moved to Tuesday.\r\n";
    for (size_t i = kPilotRecordSize; i < secondText.size(); ++i) secondText[i] = static_cast<uint8_t>(line[i % line.size()]);
    std::vector<uint8_t> text(kPilotFileSize);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(line[i % line.size()]);
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        bool pilotFile;   // a pilot file at all (the installer's question)
        bool pilotsCopy;  // a pilot's earlier copy (the roster's and the flight's)
    };
    const Row rows[] = {
        {"a whole pilot file", whole, true, true},
        {"a pilot file and one byte more", longer, false, false},
        {"one record", tools::PilotRecordBytes(p), true, false},
        {"a second record that is text", secondText, false, false},
        {"text of a pilot file's size", text, false, false},
        {"empty", {}, false, false},
    };
    for (const Row& row : rows) {
        for (const char* extension : {".NEW", ".OLD"}) {
            const std::string copy = std::string("ACE") + extension;
            SCOPED_TRACE(std::string(row.what) + " as " + copy);
            // The installer.
            RemovePilotFiles();
            Put(copy, row.bytes);
            char path[kFlightPathSize];
            ASSERT_TRUE(BuildFlightInstallPath(copy.c_str(), path));
            EXPECT_EQ(ReadsAsPilotFile(path), row.pilotFile);
            // The roster's sweep, without the pilot's file.
            Scan();
            EXPECT_EQ(Names(), row.pilotsCopy ? std::vector<std::string>{"ACE"} : std::vector<std::string>{});
            EXPECT_EQ(Has("ACE.KPL"), row.pilotsCopy);
            EXPECT_EQ(Has(copy), !row.pilotsCopy);
            if (row.pilotsCopy) {
                EXPECT_EQ(Bytes("ACE.KPL"), row.bytes);
            } else {
                EXPECT_EQ(Bytes(copy), row.bytes) << "never renamed or written";
            }
            // The flight's reader, without the pilot's file.
            RemovePilotFiles();
            Put(copy, row.bytes);
            std::vector<uint8_t> read(kPilotFileSize, 0xAA);
            PilotFileState state = PilotFileState::Damaged;
            ASSERT_TRUE(Runs([&] { state = ReadPilotRecords("ACE.kpl", read.data(), 2); }));
            EXPECT_EQ(state, row.pilotsCopy ? PilotFileState::Read : PilotFileState::Missing);
            EXPECT_EQ(read, row.pilotsCopy ? row.bytes : std::vector<uint8_t>(kPilotFileSize, 0xAA));
            EXPECT_EQ(Has(copy), !row.pilotsCopy);
            if (!row.pilotsCopy) {
                EXPECT_EQ(Bytes(copy), row.bytes);
            }
            // The roster's delete, beside the pilot's file.
            RemovePilotFiles();
            PutPilot("ACE");
            Put(copy, row.bytes);
            Scan();
            SelectRosterName("ACE");
            bool deleted = false;
            ASSERT_TRUE(Runs([&] { deleted = DeleteSelectedPilot(); }));
            EXPECT_TRUE(deleted);
            EXPECT_FALSE(Has("ACE.KPL"));
            EXPECT_EQ(Has(copy), !row.pilotsCopy) << "deleted with the pilot only when his";
            if (!row.pilotsCopy) {
                EXPECT_EQ(Bytes(copy), row.bytes);
            }
        }
    }
}

// The sweep's rename of a pilot's earlier copy refused, once or with the
// machine stopped there: nothing is lost, the copies stay as they were,
// and the next listing finishes the save.
TEST_F(PilotRegistrationTest, AFinishStoppedAtItsRenameIsFinishedByTheNextListing) {
    const PilotRecord newer = tools::DemoRosterPilot(0, 4), older = tools::DemoRosterPilot(0, 1);
    const std::vector<uint8_t> newerFile = tools::PilotFileBytes(newer, older);
    const std::vector<uint8_t> olderFile = tools::PilotFileBytes(older, older);
    for (bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "stopped" : "refused");
        RemovePilotFiles();
        Put("ACE.NEW", newerFile);
        Put("ACE.OLD", olderFile);
        machine->dos().failNth('C', pc::DosFault::Rename, 1, crash);
        Scan();
        machine->dos().failNth('C', pc::DosFault::Rename, 0);
        EXPECT_TRUE(Names().empty());
        EXPECT_EQ(Bytes("ACE.NEW"), newerFile);
        EXPECT_EQ(Bytes("ACE.OLD"), olderFile);
        Scan();
        EXPECT_EQ(Names(), (std::vector<std::string>{"ACE"}));
        EXPECT_EQ(Bytes("ACE.KPL"), newerFile);
        EXPECT_FALSE(Has("ACE.NEW"));
        EXPECT_FALSE(Has("ACE.OLD"));
    }
}

// A name typed whose stem only another program's files carry under the
// copy names makes a new pilot beside them: those files are not read as
// his records, renamed into his file or written over.
TEST_F(PilotRegistrationTest, ANewNameBesideAnotherProgramsCopyNamesLeavesThemAsTheyAre) {
    std::vector<uint8_t> notes(5000);
    const std::string line = "Wing meeting moved to Tuesday. Bring the convoy charts.\r\n";
    for (size_t i = 0; i < notes.size(); ++i) notes[i] = static_cast<uint8_t>(line[i % line.size()]);
    std::vector<uint8_t> table(kPilotFileSize);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7 + 3);
    RemovePilotFiles();
    Put("NOTES.OLD", notes);
    Put("NOTES.NEW", table);
    EXPECT_EQ(Register(Then(Type(400, "notes"), Enter(1100))), 110);
    EXPECT_EQ(Bytes("NOTES.OLD"), notes);
    EXPECT_EQ(Bytes("NOTES.NEW"), table);
    ASSERT_TRUE(Has("NOTES.KPL"));
    PilotRecord read;
    ASSERT_TRUE(ReadRecord(Bytes("NOTES.KPL").data(), kPilotRecordSize, read));
    EXPECT_EQ(read.trainingLevel[0], kNewTrainingLevel) << "a new pilot's record";
    EXPECT_EQ(CurrentPilotRecord.trainingLevel[0], kNewTrainingLevel);
}

TEST_F(PilotRegistrationTest, ANewNameMakesItsPilotFileAndEntersTheGame) {
    Put("__temp__.kpl", std::vector<uint8_t>(kPilotRecordSize, 7));
    int ink = -1;
    PilotRegistrationView typed;
    OnProbe([&] {
        ink = Inked(IndicatorInk());
        typed = GetPilotRegistrationView();
    });
    Script s = Type(400, "new");
    s = Then(s, Probe(1000));
    EXPECT_EQ(Register(Then(s, Enter(1100))), 110);
    EXPECT_EQ(ink, 0) << "one page: no page indicator";
    EXPECT_STREQ(typed.typed, "NEW");
    EXPECT_EQ(GetPilotRoster().entries.size(), 0u);
    EXPECT_TRUE(Has("NEW.KPL"));
    EXPECT_FALSE(Has("__temp__.kpl")) << "the temporary pilot is deleted on entry";
    char name[kPilotNameSize];
    GetPilotName(name, sizeof name);
    EXPECT_STREQ(name, "NEW");
    EXPECT_EQ(CurrentPilotRecord.trainingLevel[0], kNewTrainingLevel) << "loaded from the new file";
    EXPECT_EQ(GetPilotRegistrationView().panelState, PanelAccepted);
}

TEST_F(PilotRegistrationTest, TypingAListedNameSelectsItAndTurnsToItsPage) {
    for (int i = 0; i < 11; ++i) PutPilot("A" + std::to_string(10 + i));
    PutPilot("ZED", 0, 4);
    const PilotRecord zed = tools::DemoRosterPilot(0, 4);
    struct Seen {
        int16_t selected, page, first;
        bool deleteShown;
        std::vector<bool> ink;
    };
    std::vector<Seen> seen;
    OnProbe([&] {
        const PilotRoster& r = GetPilotRoster();
        seen.push_back({r.selected, r.page, r.first, GetPilotRegistrationView().deleteShown, IndicatorInk()});
    });
    Script s = Probe(400);
    s = Then(s, Type(500, "zed"));
    s = Then(s, Probe(1000));
    s = Then(s, Key(1100, "Backspace"));
    s = Then(s, Probe(1400));
    s = Then(s, Type(1500, "d"));
    s = Then(s, Probe(1800));
    EXPECT_EQ(Register(Then(s, Enter(1900))), 110);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].selected, -1);
    EXPECT_EQ(seen[0].page, 0);
    EXPECT_FALSE(seen[0].deleteShown);
    EXPECT_GT(Inked(seen[0].ink), 0) << "\"1:2\"";
    EXPECT_EQ(seen[1].selected, 11);
    EXPECT_EQ(seen[1].page, 1);
    EXPECT_EQ(seen[1].first, 10);
    EXPECT_TRUE(seen[1].deleteShown);
    EXPECT_NE(seen[1].ink, seen[0].ink) << "\"2:2\"";
    EXPECT_EQ(seen[2].selected, -1) << "\"ZE\" names nobody";
    EXPECT_FALSE(seen[2].deleteShown);
    EXPECT_EQ(seen[2].page, 1) << "the page stays";
    EXPECT_EQ(seen[3].selected, 11);
    // Entered as listed: loaded, not made afresh.
    EXPECT_EQ(CurrentPilotRecord, zed);
    EXPECT_EQ(Bytes("ZED.KPL"), tools::PilotFileBytes(zed, zed));
}

TEST_F(PilotRegistrationTest, AClickOnARowPicksThatPilotAndThePageButtonsTurn) {
    for (int i = 0; i < 12; ++i) PutPilot("B" + std::to_string(10 + i));
    struct Seen {
        std::string typed;
        int16_t selected, page;
    };
    std::vector<Seen> seen;
    OnProbe([&] {
        seen.push_back({GetPilotRegistrationView().typed, GetPilotRoster().selected, GetPilotRoster().page});
    });
    Script s = Click(400, 122, 193);  // next page
    s = Then(s, Probe(800));
    s = Then(s, RowClick(900, 1));
    s = Then(s, Probe(1300));
    s = Then(s, RowClick(1400, 5));  // no pilot there
    s = Then(s, Probe(1800));
    s = Then(s, Click(1900, 80, 193));  // back to the first page
    s = Then(s, Probe(2300));
    EXPECT_EQ(Register(Then(s, Leave(2400))), 0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].page, 1);
    EXPECT_EQ(seen[1].typed, "B21");
    EXPECT_EQ(seen[1].selected, 11);
    EXPECT_EQ(seen[2].typed, "B21") << "an empty row picks nobody";
    EXPECT_EQ(seen[3].page, 0);
}

TEST_F(PilotRegistrationTest, KilledAndCapturedPilotsCannotBeEntered) {
    PutPilot("DEAD", 2);
    PutPilot("HELD", 1);
    struct Row {
        const char* name;
        int16_t state;
    };
    for (const Row row : {Row{"dead", PanelKilled}, Row{"held", PanelCaptured}, Row{"", PanelNoName}}) {
        SCOPED_TRACE(row.state);
        std::vector<PilotRegistrationView> seen;
        OnProbe([&] { seen.push_back(GetPilotRegistrationView()); });
        Script s = row.name[0] != '\0' ? Type(400, row.name) : Script{};
        s = Then(s, Enter(1000));
        s = Then(s, Probe(1400));
        s = Then(s, Probe(2900));
        EXPECT_EQ(Register(Then(s, Leave(3000))), 0) << "still on the screen";
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].panelState, row.state);
        EXPECT_EQ(seen[0].doorCel, 0) << "the door stays shut";
        EXPECT_GT(seen[1].panelStep, seen[0].panelStep) << "one step a frame";
    }
    EXPECT_FALSE(Has("__temp__.kpl"));
    char name[kPilotNameSize];
    GetPilotName(name, sizeof name);
    EXPECT_STREQ(name, "ACE") << "the fixture's pilot, untouched";
}

// Names the screen must not enter and pilots it cannot load: the screen
// stays, the panel says why in its blinking message lines, standard error
// names the file, and the pilot before stays current (name, record and
// difficulty). The temporary pilot file is not listed and nothing is made
// of its name.
TEST_F(PilotRegistrationTest, ARefusedNameOrAPilotThatCannotBeLoadedIsNotEntered) {
    const PilotRecord one = tools::DemoRosterPilot(0, 3);
    Put("HALF.KPL", tools::PilotRecordBytes(one));  // listed: its first record is whole
    PutPilot("DEAD", 2);
    PilotRecord before = tools::DemoRosterPilot(0, 5);
    before.difficulty = 2;
    struct Row {
        const char* what;
        const char* typed;
        int16_t state;
        const char* said;
    };
    const Row rows[] = {
        {"a listed pilot with one record", "HALF", PanelNotLoaded, "HALF.kpl: cannot be loaded"},
        {"the temporary file's name", "__TEMP__", PanelRefusedName, "__TEMP__: the name of the temporary pilot file"},
        {"a killed pilot, for comparison", "DEAD", PanelKilled, ""},
    };
    std::vector<std::vector<uint8_t>> messages;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Put("__TEMP__.KPL", tools::PilotRecordBytes(one));
        ASSERT_TRUE(Runs([&] {
            SetPilotName("ACE");
            CurrentPilotRecord = before;
            CurrentFrontOptions.difficulty = 2;
        }));
        std::vector<PilotRegistrationView> seen;
        std::vector<uint8_t> message;
        OnProbe([&] {
            seen.push_back(GetPilotRegistrationView());
            message = MessagePixels();
        });
        // A key a time: the same key twice in one event is taken once.
        Script s;
        for (size_t k = 0; row.typed[k] != '\0'; ++k)
            s = Then(s, Type(200 + 120 * static_cast<int>(k), std::string(1, row.typed[k])));
        s = Then(s, Probe(1200));
        s = Then(s, Enter(1300));
        s = Then(s, Probe(4300));
        testing::internal::CaptureStderr();
        EXPECT_EQ(Register(Then(s, Leave(4400))), 0) << "still on the screen";
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        ASSERT_FALSE(seen.empty());
        EXPECT_STREQ(seen[0].typed, row.typed) << "as typed";
        ASSERT_EQ(seen.size(), 2u);
        seen.erase(seen.begin());
        EXPECT_EQ(seen[0].panelState, row.state);
        EXPECT_EQ(Names(), (std::vector<std::string>{"DEAD", "HALF"})) << "the temporary file is not listed";
        EXPECT_FALSE(Has("__TEMP__.KPL")) << "deleted on entry, and not made again";
        EXPECT_EQ(Bytes("HALF.KPL"), tools::PilotRecordBytes(one)) << "read, never written";
        char name[kPilotNameSize];
        GetPilotName(name, sizeof name);
        EXPECT_STREQ(name, "ACE");
        EXPECT_EQ(CurrentPilotRecord, before);
        EXPECT_EQ(CurrentFrontOptions.difficulty, 2);
        // The message shows: ink of its blinking colour on the panel.
        const uint8_t ink = (seen[0].panelStep / 4) % 2 == 0 ? 15 : 240;
        std::vector<uint8_t> inked;
        for (uint8_t px : message) inked.push_back(px == ink ? 1 : 0);
        EXPECT_GT(std::count(inked.begin(), inked.end(), 1), 20) << "the message lines";
        messages.push_back(inked);
    }
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0], messages[1]) << "each its own message";
    EXPECT_NE(messages[0], messages[2]);
    EXPECT_NE(messages[1], messages[2]);
    EXPECT_EQ(Names(), (std::vector<std::string>{"DEAD", "HALF"}));
}

TEST_F(PilotRegistrationTest, HoldingTheEnterButtonOpensTheDoorAndTheHatchWithTheirSounds) {
    std::vector<PilotRegistrationView> seen;
    OnProbe([&] { seen.push_back(GetPilotRegistrationView()); });
    frontsoundtest::Engine::lines.clear();
    Script s = Type(400, "ace");
    s.emplace_back(900, "mouse at 280 115");
    s.emplace_back(1000, "mouse down 1");
    s = Then(s, Probe(1800));
    s.emplace_back(1900, "mouse at 10 10");  // off the button: the door closes again
    s = Then(s, Probe(3100));
    s.emplace_back(3200, "mouse up 1");
    s = Then(s, Probe(3300));
    EXPECT_EQ(Register(Then(s, Leave(3400))), 0) << "released off the button: nothing entered";
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].panelState, PanelOpening);
    EXPECT_TRUE(seen[0].enterPressed);
    EXPECT_EQ(seen[0].doorCel, 7) << "open";
    EXPECT_EQ(seen[0].hatchCel, 5);
    EXPECT_EQ(seen[1].doorCel, 0) << "closed again";
    EXPECT_EQ(seen[1].hatchCel, 0);
    const std::vector<std::string> played = Played();
    int doors = 0;
    for (int16_t effect = 1; effect <= 4; ++effect) doors += Count(played, effect);
    EXPECT_EQ(doors, 1) << "the door's opening sound";
    EXPECT_EQ(Count(played, 5), 1) << "shut";
    EXPECT_EQ(Count(played, 8), 1) << "the hatch at cel 3";
    EXPECT_EQ(Count(played, 9), 1) << "the panel at step 2";
}

TEST_F(PilotRegistrationTest, TheScreenOpensWithTheRegistrationVoiceLine) {
    // The voice is not held over the screen's end: its lines are read while
    // the screen runs.
    std::vector<std::string> lines;
    OnProbe([&] { lines = SoundLines(); });
    frontsoundtest::Engine::lines.clear();
    EXPECT_EQ(Register(Then(Probe(600), Leave(800))), 0);
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("StartSound(reg1,0)")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("SetParam(reg1,0x400,2)")) << "started as speech";
    EXPECT_TRUE(has("SetParam(reg1,0x500,4)")) << "at the voice's priority";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("StartSound(reg1", 0) == 0; }),
              1)
        << "once, on entering";
}

TEST_F(PilotRegistrationTest, DeletingAPilotAsksFirstAndKeepsAFileThatStays) {
    struct Row {
        const char* what;
        bool confirm;
        bool readOnly;
        bool gone;
    };
    const Row rows[] = {
        {"confirmed", true, false, true},
        {"declined", false, false, false},
        {"read-only", true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PutPilot("VICTIM");
        PutPilot("OTHER");
        if (row.readOnly) {
            ASSERT_EQ(machine->dos().setAttributes("C:\\QENDEMO\\VICTIM.KPL", pc::A_RDONLY), 0u);
        }
        CurrentPilotRecord.scoreTotal = 99;
        std::vector<PilotRegistrationView> seen;
        OnProbe([&] { seen.push_back(GetPilotRegistrationView()); });
        Script s = Type(400, "victim");
        s = Then(s, DeleteClick(1200));
        s = Then(s, row.confirm ? Yes(1800) : No(1800));
        s = Then(s, Probe(2400));
        testing::internal::CaptureStderr();
        EXPECT_EQ(Register(Then(s, Leave(2500))), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(Has("VICTIM.KPL"), !row.gone);
        const std::vector<std::string> listed =
            row.gone ? std::vector<std::string>{"OTHER"} : std::vector<std::string>{"OTHER", "VICTIM"};
        EXPECT_EQ(Names(), listed);
        EXPECT_EQ(GetPilotRoster().selected, row.gone ? -1 : 1);
        EXPECT_EQ(seen[0].deleteShown, !row.gone);
        EXPECT_STREQ(seen[0].typed, "VICTIM") << "the field keeps its text";
        EXPECT_EQ(CurrentPilotRecord.scoreTotal, row.gone ? 0u : 99u) << "the pilot record cleared only after a delete";
        EXPECT_EQ(said.find("VICTIM.KPL: cannot be deleted") != std::string::npos, row.readOnly) << said;
        if (row.readOnly) {
            ASSERT_EQ(machine->dos().setAttributes("C:\\QENDEMO\\VICTIM.KPL", 0), 0u);
        }
        fs::remove(Host("VICTIM.KPL"));
    }
}

// Deleting a pilot deletes the copies his saves left beside his file, so
// that none of them comes back as his file or as the backup of a new pilot
// of that name; copies of another kind of file (a pilot file's size and
// content decide) stay.
TEST_F(PilotRegistrationTest, DeletingAPilotDeletesTheCopiesOfHisSaves) {
    const PilotRecord old = tools::DemoRosterPilot(0, 5);
    const std::vector<uint8_t> whole = tools::PilotFileBytes(old, old);
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> copies;
        std::vector<std::string> kept;
    };
    const Row rows[] = {
        {"the pilot's copies", {{"ACE.KPN", whole}, {"ACE.KPO", whole}, {"ACE.NEW", whole}, {"ACE.OLD", whole}}, {}},
        {"another kind's copies", {{"ACE.NEW", std::vector<uint8_t>(26, 1)}, {"ACE.OLD", std::vector<uint8_t>(15, 2)}},
         {"ACE.NEW", "ACE.OLD"}},
        {"a copy longer than a pilot file", {{"ACE.OLD", longer}}, {"ACE.OLD"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RemovePilotFiles();
        PutPilot("ACE", 0, 3);
        for (const auto& [name, bytes] : row.copies) Put(name, bytes);
        Script s = Then(Type(400, "ace"), DeleteClick(1200));
        s = Then(s, Yes(1800));
        EXPECT_EQ(Register(Then(s, Enter(2600))), kRegistrationResult) << "a new pilot ACE entered";
        for (const auto& [name, bytes] : row.copies) {
            const bool kept = std::find(row.kept.begin(), row.kept.end(), name) != row.kept.end();
            EXPECT_EQ(Has(name), kept) << name;
            if (kept) {
                EXPECT_EQ(Bytes(name), bytes) << name;
            }
        }
        const std::vector<uint8_t> file = Bytes("ACE.KPL");
        ASSERT_EQ(file.size(), kPilotFileSize);
        PilotRecord current, backup;
        ASSERT_TRUE(ReadRecord(file.data(), kPilotRecordSize, current));
        ASSERT_TRUE(ReadRecord(file.data() + kPilotRecordSize, kPilotRecordSize, backup));
        EXPECT_EQ(current.rank, 0) << "a new record";
        EXPECT_EQ(backup, current) << "no backup of the deleted pilot";
    }
}

TEST_F(PilotRegistrationTest, ARestoredPilotLosesTheSelectedEntrysRank) {
    PutPilot("DEMO", 0, 4);
    PutPilot("ZED", 0, 3);
    Scan();
    ASSERT_TRUE(Runs([] { RosterPilotRestored(); }));
    EXPECT_EQ(GetPilotRoster().entries[0].rank, 4) << "no selection: nothing";
    EXPECT_EQ(GetPilotRoster().entries[1].rank, 3);
    ASSERT_TRUE(Runs([] {
        SelectRosterName("demo");
        RosterPilotRestored();
    }));
    EXPECT_EQ(GetPilotRoster().selected, 0);
    EXPECT_EQ(GetPilotRoster().entries[0].rank, 0) << "byte 11 of the entry";
    EXPECT_EQ(GetPilotRoster().entries[1].rank, 3);
}

TEST_F(PilotRegistrationTest, TheSecondFilmRunsOnState101AndAMissingFilmEndsTheGame) {
    PutPilot("ACE");
    EXPECT_EQ(Register(Then(Type(1500, "ace"), Enter(2200)), kRegistrationScreen2), 110);
    fs::remove(tree.install / "RESOURCE" / "REGISTER.PQD");
    machine->clearStdout();
    EXPECT_EQ(Register(Enter(500)), 0) << "ended";
    EXPECT_NE(machine->stdoutText().find("REGISTER.PQD"), std::string::npos) << machine->stdoutText();
}

}  // namespace
