// The film screen: the load dialog's list (pages of 16 in two columns, the
// arrows wrapping, the first entry selected), its buttons and what they
// offer, the ways to choose a film (OK, a double click, Enter, Replay) and
// the way back (Cancel), the delete with its question, and the current
// drive and directory, which the dialog's scan leaves as it found them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/front/filmscreen.h"
#include "game/front/gametext.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xio.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/demo_blueprint.h"

namespace {

// Pages hold 16 entries and there is always at least one page: 0 entries give 1 page, 17 give 2
// and 384 give 24.
TEST(FilmScreenTables, PagesAndTheEntryUnderAClick) {
    for (const auto& [entries, pages] : std::vector<std::pair<int32_t, int16_t>>{
             {0, 1}, {1, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}, {384, 24}})
        EXPECT_EQ(FilmPageCount(entries), pages) << entries;
    struct Row {
        int16_t x, y, page;
        int32_t entries, expected;
    };
    // Each page has two columns of 8 rows, 8 pixels per row, so an entry is page*16 + column*8 +
    // row. For example, (171, 63) is column 1, row 7, which is 15; (100, 56) on page 23 is 368 + 8
    // + 7 = 383. Points outside the columns, below row 7, or on an index that is not below the
    // entry count give -1. For example, (10, 40) is row 5 and index 5, which is past 5 entries.
    const Row rows[] = {
        {0, 0, 0, 5, 0},      {10, 15, 0, 5, 1},   {10, 39, 0, 5, 4},    {10, 40, 0, 5, -1},  // past the list
        {90, 0, 0, 5, -1},    {90, 0, 0, 9, 8},    {171, 63, 0, 16, 15}, {10, 64, 0, 16, -1},  // below row 7
        {172, 0, 0, 16, -1},  {-1, 0, 0, 16, -1},  {0, 0, 1, 17, 16},    {0, 8, 1, 17, -1},
        {100, 56, 23, 384, 383},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FilmEntryAt(r.x, r.y, r.page, r.entries), r.expected) << r.x << "," << r.y << " page " << r.page;
}

class FilmScreenTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        // The film view's files are written first, then every .CLP is removed, so each test sees
        // only the films it adds. "test" is put in FilmName as the name that Replay keeps.
        BriefingFixture::SetUp();
        tools::DemoWriteFilmView(tree);
        for (const auto& entry : std::filesystem::directory_iterator(tree.install))
            if (entry.path().extension() == ".CLP") std::filesystem::remove(entry.path());
        std::strcpy(FilmName, "test");
    }
    void Films(int count) {
        for (int k = 0; k < count; ++k) {
            // The zero pad keeps the names in the same order as k (F00..F09, F10..), and each file
            // is k+1 KiB.
            const std::string name = std::string(k < 10 ? "F0" : "F") + std::to_string(k) + ".CLP";
            Put(name, std::vector<uint8_t>(static_cast<size_t>(1024 * (k + 1)), 0));
        }
    }
    ScreenId Screen(const Script& script, ScreenId previous = 110) {
        return RunScripted(RunFilmScreen, script, kFilmScreen, previous);
    }
    static std::pair<int, int> At(int16_t id) {
        // A button is clicked at the centre of its dialog rectangle.
        const XRect r = FilmDialogRect(id);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static Script ClickOn(int ms, int16_t id) { return Click(ms, At(id).first, At(id).second); }
    // The answer to the delete question, centred: 180 x 46 at (70, 77),
    // its buttons at the bottom, 4..76 and 104..176 across, 26..42 down.
    static Script Answer(int ms, bool deleteIt) { return Click(ms, deleteIt ? 70 + 40 : 70 + 140, 77 + 34); }
    // A click on entry `row`, `column` of the list's page.
    static Script ClickEntry(int ms, int column, int row) {
        const XRect r = FilmDialogRect(kFilmList);
        // The offsets place the click inside the cell; the 86 and 8 steps match FilmEntryAt's
        // columns and rows.
        return Click(ms, r.left + 10 + column * 86, r.top + 3 + row * 8);
    }
    // The dialog opens on the film's last frame but one, about a second in.
    static constexpr int kOpen = 1500;
    std::vector<FilmDialogView> views;
    std::vector<int16_t> notifies;  // stream notification at each probe
    // Each probe appends one view and one notification value, so the two vectors stay the same
    // length.
    void ProbeViews() {
        OnProbe([this] {
            views.push_back(GetFilmDialogView());
            notifies.push_back(XFileStreamNotify());
        });
    }
};

TEST_F(FilmScreenTest, WithoutFilmsOnlyCancelAndReplayAreOffered) {
    struct Row {
        ScreenId previous;
        bool replay;
    };
    // The previous screen decides Replay: coming from 110 clears the viewer's film name and hides
    // Replay, while coming from 290 keeps "test". Cancel returns to 110 either way.
    for (const Row row : {Row{110, false}, Row{290, true}}) {
        SCOPED_TRACE(row.previous);
        std::strcpy(FilmName, "test");
        views.clear();
        ProbeViews();
        EXPECT_EQ(Screen(Then(Probe(kOpen), ClickOn(kOpen + 100, kFilmCancel)), row.previous), 110);
        ASSERT_EQ(views.size(), 1u);
        const FilmDialogView& v = views[0];
        EXPECT_TRUE(v.open);
        EXPECT_EQ(v.entries, 0);
        EXPECT_STREQ(v.pageText, "Page 1/1");
        EXPECT_FALSE(v.okShown);
        EXPECT_FALSE(v.deleteShown);
        EXPECT_EQ(v.replayShown, row.replay) << "the viewer's film name cleared when entered from 110";
        EXPECT_STREQ(FilmName, row.replay ? "test" : "");
    }
}

TEST_F(FilmScreenTest, SeventeenFilmsMakeTwoPagesWhoseArrowsWrap) {
    Films(17);
    ProbeViews();
    Script s = Probe(kOpen);
    s = Then(s, ClickOn(kOpen + 100, kFilmNextPage));
    s = Then(s, Probe(kOpen + 600));
    s = Then(s, ClickOn(kOpen + 700, kFilmNextPage));
    s = Then(s, Probe(kOpen + 1200));
    s = Then(s, ClickOn(kOpen + 1300, kFilmPreviousPage));
    s = Then(s, Probe(kOpen + 1800));
    EXPECT_EQ(Screen(Then(s, ClickOn(kOpen + 1900, kFilmCancel))), 110);
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[0].entries, 17);
    EXPECT_EQ(views[0].pageCount, 2);
    EXPECT_STREQ(views[0].pageText, "Page 1/2");
    EXPECT_EQ(views[0].selected, 0);
    EXPECT_STREQ(views[0].chosen, "F00") << "the first entry, its base name";
    EXPECT_TRUE(views[0].okShown);
    EXPECT_TRUE(views[0].deleteShown);
    // The arrows select the first entry of the new page and wrap both ways: next goes from page 0
    // to page 1 (entry 16), next again goes to page 0 (entry 0), and previous from page 0 goes to
    // page 1 (entry 16).
    const int16_t pages[3] = {1, 0, 1};
    const int32_t selected[3] = {16, 0, 16};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(views[static_cast<size_t>(k + 1)].page, pages[k]);
        EXPECT_EQ(views[static_cast<size_t>(k + 1)].selected, selected[k]);
    }
    EXPECT_STREQ(views[1].pageText, "Page 2/2");
    EXPECT_STREQ(views[1].chosen, "F16");
}

TEST_F(FilmScreenTest, AFilmChosenLeadsToTheViewerAfterTheLastFrame) {
    Films(3);
    struct Row {
        const char* what;
        Script script;
        const char* film;
    };
    const auto [lx, ly] = At(kFilmList);
    const Row rows[] = {
        {"OK on the first entry", ClickOn(kOpen, kFilmOk), "F00"},
        {"a double click on another entry",
         Then(ClickEntry(kOpen, 0, 2), {{kOpen + 400, "mouse down 1"}, {kOpen + 450, "mouse up 1"}}), "F02"},
        {"Enter on the selected entry",
         {{kOpen, "mouse at " + std::to_string(lx) + " " + std::to_string(ly)}, {kOpen + 200, "key press Enter"}},
         "F00"},
        {"Replay", ClickOn(kOpen, kFilmReplay), "test"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::strcpy(FilmName, "test");
        bool enterAsButton = true;
        // The flag is turned off before each run, so finding it off afterwards shows the dialog
        // restored it rather than leaving it on.
        ASSERT_TRUE(Runs([&] { XIoEnterAsButtonOff(); }));
        EXPECT_EQ(Screen(row.script, 100), kFilmViewerScreen);
        EXPECT_STREQ(FilmName, row.film);
        ASSERT_TRUE(Runs([&] { enterAsButton = XIoEnterAsButton() != 0; }));
        EXPECT_FALSE(enterAsButton) << "Enter as the second button only while the dialog runs";
    }
    // A single click on the selected first entry is not yet a choice.
    EXPECT_EQ(Screen(Then(ClickEntry(kOpen, 0, 0), ClickOn(kOpen + 600, kFilmCancel))), 110);
}

TEST_F(FilmScreenTest, DeletingAsksFirstAndKeepsAValidSelection) {
    Films(17);
    ProbeViews();
    // Page 2 holds F16 alone: deleting it leaves one page, F00 selected.
    Script s = ClickOn(kOpen, kFilmNextPage);
    s = Then(s, ClickOn(kOpen + 500, kFilmDelete));
    s = Then(s, Answer(kOpen + 1000, false));  // kept
    s = Then(s, Probe(kOpen + 1500));
    s = Then(s, ClickOn(kOpen + 1600, kFilmDelete));
    s = Then(s, Answer(kOpen + 2100, true));
    s = Then(s, Probe(kOpen + 2600));
    EXPECT_EQ(Screen(Then(s, ClickOn(kOpen + 2700, kFilmCancel))), 110);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].entries, 17);
    // After the Keep answer, nothing has changed: 17 entries with F16 still selected.
    EXPECT_EQ(views[0].selected, 16);
    EXPECT_TRUE(std::filesystem::exists(tree.install / "F00.CLP"));
    EXPECT_FALSE(std::filesystem::exists(tree.install / "F16.CLP"));
    EXPECT_EQ(views[1].entries, 16);
    EXPECT_EQ(views[1].pageCount, 1);
    EXPECT_EQ(views[1].page, 0);
    EXPECT_EQ(views[1].selected, 0);
    EXPECT_STREQ(views[1].chosen, "F00");
}

// The question's buttons say what they do: Delete (label 1, row 262) and
// Keep (label 2, row 263), which leaves the film.
TEST_F(FilmScreenTest, TheDeleteQuestionOffersDeleteOrKeep) {
    Films(1);
    std::vector<std::string> answers;
    // The probe runs while the question is open, so it reads the labels the question shows.
    OnProbe([&] { answers = {GetGameText(262), GetGameText(263)}; });
    Script s = ClickOn(kOpen, kFilmDelete);
    s = Then(s, Probe(kOpen + 500));
    s = Then(s, Answer(kOpen + 1000, false));
    EXPECT_EQ(Screen(Then(s, ClickOn(kOpen + 1500, kFilmCancel))), 110);
    EXPECT_EQ(answers, (std::vector<std::string>{"Delete", "Keep"}));
    EXPECT_TRUE(std::filesystem::exists(tree.install / "F00.CLP"));
}

TEST_F(FilmScreenTest, DeletingTheOnlyFilmHidesOkAndDeleteAndAReadOnlyFilmStays) {
    struct Row {
        bool readOnly;
        int32_t left;
        bool exists;
    };
    // Run from the CD: the check that the file is gone leaves stream
    // notification on.
    InstallKind = 0;
    for (const Row row : {Row{false, 0, false}, Row{true, 1, true}}) {
        SCOPED_TRACE(row.readOnly);
        views.clear();
        notifies.clear();
        Films(1);
        // A read-only F00 makes the delete fail, so the entry count, the buttons and the file all
        // stay as they were.
        if (row.readOnly) machine->dos().setAttributes("C:\\QENDEMO\\F00.CLP", pc::A_RDONLY);
        ProbeViews();
        Script s = ClickOn(kOpen, kFilmDelete);
        s = Then(s, Answer(kOpen + 500, true));
        s = Then(s, Probe(kOpen + 1000));
        EXPECT_EQ(Screen(Then(s, ClickOn(kOpen + 1100, kFilmCancel))), 110);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].entries, row.left);
        EXPECT_EQ(views[0].okShown, row.left > 0);
        EXPECT_EQ(views[0].deleteShown, row.left > 0);
        EXPECT_STREQ(views[0].chosen, row.left > 0 ? "F00" : "");
        EXPECT_EQ(std::filesystem::exists(tree.install / "F00.CLP"), row.exists);
        ASSERT_EQ(notifies.size(), views.size());
        // The notification is already on at the probe after the delete, because InstallKind 0 is
        // set before the loop.
        EXPECT_EQ(notifies[0], 1);
        // The read-only flag is cleared so it does not outlive this row.
        if (row.readOnly) machine->dos().setAttributes("C:\\QENDEMO\\F00.CLP", 0);
    }
}

TEST_F(FilmScreenTest, AQuestionEndedByEscDeletesNothing) {
    Films(1);
    Script s = ClickOn(kOpen, kFilmDelete);
    // Esc closes the question the way Keep does.
    s = Then(s, {{kOpen + 500, "key press Esc"}});
    Screen(Then(s, ClickOn(kOpen + 1000, kFilmCancel)));
    EXPECT_TRUE(std::filesystem::exists(tree.install / "F00.CLP"));
}

TEST_F(FilmScreenTest, TheCurrentDriveAndDirectoryStayAsTheyWere) {
    // The films of an install directory other than the current one, and of
    // one that cannot be reached (an empty list); either way the current
    // drive and directory afterwards are C:\QENDEMO's.
    std::filesystem::create_directories(tree.c / "FILMS");
    // Only the .CLP files count, so FILMS lists 2 entries; NOWHERE lists none.
    for (const char* name : {"A.CLP", "B.CLP", "C.TXT"}) PutHostFile(tree.c / "FILMS" / name, "film");
    struct Row {
        const char* directory;
        int32_t entries;
    };
    for (const Row row : {Row{"FILMS", 2}, Row{"NOWHERE", 0}}) {
        SCOPED_TRACE(row.directory);
        views.clear();
        std::strcpy(InstallDirectory, row.directory);
        ProbeViews();
        EXPECT_EQ(Screen(Then(Probe(kOpen), ClickOn(kOpen + 100, kFilmCancel))), 110);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].entries, row.entries);
        char directory[80] = {};
        unsigned drive = 0;
        ASSERT_TRUE(Runs([&] {
            pc::dosGetDrive(&drive);
            pc::getcwd(directory, sizeof directory);
        }));
        // DOS numbers drives from 1, so 3 is C.
        EXPECT_EQ(drive, 3u);
        EXPECT_STREQ(directory, "C:\\QENDEMO");
    }
    // The install directory is put back for the fixture's later runs.
    std::strcpy(InstallDirectory, "QENDEMO");
}

TEST_F(FilmScreenTest, AMissingFileOrFilmEndsTheGameNamingIt) {
    // The helper is given the file name and the name that the message should contain; the screen
    // run it wraps only clicks Cancel.
    ExpectScreenFileNeeded("FILMVIEW.PQD", "filmview", [this] { return Screen(ClickOn(kOpen, kFilmCancel)); });
}

}  // namespace
