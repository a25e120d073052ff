// The cut-scene sequencer on small fixture PQDs and streams made by the
// tools' writers: the table's next and skip ids, the film chosen by the
// scene, the actors' parts by their user words, unpacked cels, the video
// actor and its stream, frame periods, the screen shadow and colour
// cycling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/front/captions.h"
#include "game/front/career.h"
#include "game/front/cutscene.h"
#include "game/front/shade.h"
#include "game/front/startenv.h"
#include "game/front/video.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xfilm.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"
#include "tests/front/library_fixture.h"
#include "tests/support/democache.h"
#include "tools/lib/cel.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_frontsound.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/demo_scenes.h"
#include "tools/lib/film.h"
#include "tools/lib/pltt.h"
#include "tools/lib/text.h"
#include "tools/lib/wrk.h"

namespace {

namespace fs = std::filesystem;
using tools::Film;
using tools::FilmBlock;
using tools::FilmStream;

// Each Play pushes this id onto the screen queue first, so a result equal to it shows that the
// scene took its next id from the queue rather than from its table row.
constexpr ScreenId kPopped = 555;  // what the screen queue gives

// ------------------------------------------------------------------ fixture data

tools::CelPicture Solid(int colour, int width = 320, int height = 200) {
    // The default 320 by 200 covers the whole screen, so a film that shows this picture at 0,0
    // paints every pixel, and ScreenPixel anywhere reads the colour back.
    tools::CelPicture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(size_t(width) * size_t(height), uint8_t(colour));
    return p;
}

// The tests tell which film played by giving each film its own solid colour and reading that
// colour off the screen after the scene ends.
std::vector<uint8_t> SolidDelt(int colour) { return tools::DeltBytes(Solid(colour), tools::CelOptions{-1}); }

// The block's type names the kind of resource the actor draws (DELT or ANIM), and its name names
// that resource in the PQD.
FilmBlock Actor(const char* type, const std::string& name, const FilmStream& stream) {
    return FilmBlock{type, name, tools::kFilmKindActor, stream.Bytes()};
}

// A shown actor at the back (layer 200) or with user words.
FilmStream Back(int16_t layer = 200) { return FilmStream().Frame(0).Layer(layer).Position(0, 0).Show(1).End(); }
// The cut-scene code gives actors their parts by user word A (video place, rank emblem, colour
// offset, medals 2 to 9) and user word B (unpacked cels), so one actor for each word is enough to
// reach each part.
FilmStream WithA(int16_t a) { return FilmStream().Frame(0).Position(0, 0).UserA(a).Show(1).End(); }
FilmStream WithB(int16_t b) { return FilmStream().Frame(0).Position(0, 0).UserB(b).Show(1).End(); }

// The length is the film's frame count. Play runs a film to its last frame unless a key or a
// missing resource ends it first.
std::vector<uint8_t> FilmOf(uint16_t length, std::vector<FilmBlock> blocks) {
    Film f;
    f.length = length;
    f.blocks = std::move(blocks);
    return tools::FilmBytes(f);
}

// A film of `length` frames showing the DELT `back` over the whole screen.
std::vector<uint8_t> BackFilm(uint16_t length, const std::string& back) {
    // Used wherever a test only needs a film that loads, plays for a known number of frames and
    // leaves a known colour on the screen.
    return FilmOf(length, {Actor("DELT", back, Back())});
}

// One resource for the Pqd helper. Type and name are how the film and the scene code look it up.
struct Resource {
    std::string type, name;
    std::vector<uint8_t> data;
};

// The pictures of a small video: solid colours with a moving bar.
std::vector<tools::WrkPicture> VideoPictures(int frames) {
    // Each picture is a 64,000-byte screen filled with 40 + f, with a 64-pixel bar on rows 50 to
    // 69 that starts at x = 8f. Both the fill and the bar change from frame to frame, so a shown
    // frame matches exactly one index. For f = 5 the fill is 45 and the bar runs over x 40 to 103.
    std::vector<tools::WrkPicture> pictures;
    for (int f = 0; f < frames; ++f) {
        tools::WrkPicture p(64000, uint8_t(40 + f));
        for (int y = 50; y < 70; ++y)
            for (int x = 0; x < 64; ++x) p[size_t(y * 320 + x + 8 * f)] = uint8_t(x ^ y);
        pictures.push_back(p);
    }
    return pictures;
}

// A failed encode is reported as a test failure with the writer's message. An empty list still
// makes a stream, with a frame count of 0, which the video tests use.
std::vector<uint8_t> VideoStream(const std::vector<tools::WrkPicture>& pictures) {
    std::vector<uint8_t> stream;
    std::string error;
    EXPECT_TRUE(tools::WrkEncodeStream(pictures, {}, stream, error)) << error;
    return stream;
}

// ------------------------------------------------------------------ fixture

class CutSceneTest : public fronttest::LibraryFixture {
protected:
    // The order matters. The library has to be started and the shell's resources loaded before the
    // in-program block can take the palette list or start the stream system.
    void SetUp() override {
        LibraryFixture::SetUp();
        Start();
        LoadShellResources();
        ASSERT_TRUE(Runs([&] {
            // The front end keeps its palette off the list that screens free.
            palette = XPalGetList();
            // Taking the head palette off the list keeps it from being freed along with the
            // palettes a screen frees. TearDown then frees it itself.
            XPalRemove(palette);
            XStreamSetSource(0, 'D');
            // The stream system reads from source 0, 'D', by default. The video test restarts it
            // on the current directory for install kind 2.
            ASSERT_EQ(XStreamInit(8 * XSTREAM_BLOCK, 4 * XSTREAM_BLOCK), 1);
        }));
        record.palette = palette;
        // The cut-scene state and the code it calls read the shell record through this global, so
        // each Play's writes to record.current and record.skip are what the scene sees.
        Shell = &record;
        InstallKind = 0;
    }

    void TearDown() override {
        // Only a program that was started and has not already ended still owns the craft texts,
        // the stream system and the palette, so only then are they released.
        if (started && !ended) {
            EXPECT_TRUE(Runs([&] {
                FreeCraftTexts();
                XStreamShutdown();
                XPalFree(palette);
            }));
        }
        LibraryFixture::TearDown();
    }

    // RESOURCE\NAME of the installed tree, made of these resources.
    void Pqd(const std::string& name, const std::vector<Resource>& resources) {
        tools::PqdContainer pqd;
        for (const Resource& r : resources) tools::PqdAdd(pqd, r.type, r.name, r.data);
        tools::DemoWritePqd(tree, tree.install / "RESOURCE" / name, pqd, tools::PqdForm::Directory, "");
    }

    void HostFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
        PutHostFile(path, std::string(bytes.begin(), bytes.end()));
    }

    // The scene of `id` played in a fresh result state, as the switch runs
    // it; the screen queue holds kPopped.
    ScreenId Play(ScreenId id) {
        // Clearing skip makes each row's record.skip show only what this run set.
        record.current = id;
        record.skip = 0;
        ScreenId next = 0;
        EXPECT_TRUE(Runs([&] {
            ClearScreenQueue();
            PushScreen(kPopped);
            // Resetting the result is what makes an id without a row come back as -1
            // (WithoutRowOrFilm). Otherwise the result left by an earlier call would come back.
            XLibResetResult();
            next = RunCutSceneState(&record);
        }));
        return next;
    }

    // Calls `probe` inside the program `ms` milliseconds from now.
    void ProbeAt(int ms, std::function<void()> probe) {
        // Callers set machine->onScriptEvent back to nullptr after Play. The lambda captures
        // locals by reference, and a later script event must not call it once they are gone.
        ScriptFromNow({{ms, "capture probe"}});
        machine->onScriptEvent = [probe](const pc::ScriptEvent&) { probe(); };
    }

    // Screens are row-major with 320 bytes a row, so the default centre is index 100 × 320 + 160 =
    // 32,160. That is away from the 8 by 8 actors the tests put at 0,0.
    uint8_t ScreenPixel(int x = 160, int y = 100) { return Screen()[size_t(y * 320 + x)]; }

    ShellRecord record{};
    XPalette* palette = nullptr;
};

// ------------------------------------------------------------------ the table

TEST_F(CutSceneTest, TableHasEveryRowOnceAndEndsWithARowOfZero) {
    // Each row's id must be non-zero and unique, and FindSceneRow must return that row's own
    // index. This checks that the lookup and the table agree row by row.
    std::set<ScreenId> ids;
    for (int i = 0; i < kSceneRowCount; ++i) {
        const SceneRow& row = SceneTable[i];
        EXPECT_NE(row.id, 0) << "row " << i;
        EXPECT_TRUE(ids.insert(row.id).second) << "twice: " << row.id;
        EXPECT_EQ(FindSceneRow(row.id), i);
        EXPECT_NE(row.pqdFile[0], '\0');
        EXPECT_NE(row.film[0], '\0');
        // The prefix is 17 characters: a backslash, "qendemo", a backslash, "astream" and a
        // backslash. Every stream a row names therefore sits in that folder, or the row has none.
        EXPECT_TRUE(row.stream[0] == '\0' || std::strncmp(row.stream, "\\qendemo\\astream\\", 17) == 0) << row.id;
    }
    // The row after the last counted one has id 0 and ends the table. FindSceneRow(0) must still
    // return -1 rather than finding that end row.
    EXPECT_EQ(SceneTable[kSceneRowCount].id, 0);
    EXPECT_EQ(FindSceneRow(0), -1);
    EXPECT_EQ(FindSceneRow(900), -1);
    EXPECT_EQ(FindSceneRow(180), -1);
    // The opening chain and the rows the players meet after a mission.
    struct Expected {
        ScreenId id, next, skip;
        const char* pqd;
        const char* film;
        const char* stream;
    };
    // Rows 270 and 420 show that the next and skip ids may be equal. Rows 280, 408 and 420 name
    // 910 as an id, which Play never hands back (see the next tests).
    const Expected rows[] = {
        {6, 7, 100, "logo.pqd", "logo_f", ""},
        {10, 20, 100, "vorbhull.pqd", "vorbh_f", "\\qendemo\\astream\\os1-v3.wrk"},
        {61, 70, 100, "platform.pqd", "platb2_f", "\\qendemo\\astream\\scene12a.wrk"},
        {72, 80, 100, "platform.pqd", "chasec_f", "\\qendemo\\astream\\scene15.wrk"},
        {270, 4, 4, "launch.pqd", "lnch_f", ""},
        {280, 231, 910, "scene2.pqd", "landsd", ""},
        {408, 420, 910, "secret4.pqd", "sec7_f", ""},
        {420, 910, 910, "secarm.pqd", "secarm_f", ""},
        {32, 40, 100, "sovrank.pqd", "zvt1c_f", "\\qendemo\\astream\\zvt1c.wrk"},
    };
    for (const Expected& e : rows) {
        const int16_t i = FindSceneRow(e.id);
        ASSERT_GE(i, 0) << e.id;
        const SceneRow& row = SceneTable[i];
        EXPECT_EQ(row.next, e.next) << e.id;
        EXPECT_EQ(row.skip, e.skip) << e.id;
        EXPECT_STREQ(row.pqdFile, e.pqd);
        EXPECT_STREQ(row.film, e.film);
        EXPECT_STREQ(row.stream, e.stream);
    }
}

// ------------------------------------------------------------------ next and skip

TEST_F(CutSceneTest, FilmEndSpaceAndEnterLeadWhereTheRowSays) {
    // The three films are 12 frames long, so a run without a key lasts long enough to be told
    // apart by time from a run ended by a key at 300 ms.
    Pqd("LOGO.PQD", {{"FILM", "logo_f", BackFilm(12, "black")}, {"DELT", "black", SolidDelt(0)}});
    Pqd("SCENE2.PQD", {{"FILM", "landsd", BackFilm(12, "black")}, {"DELT", "black", SolidDelt(0)}});
    Pqd("CAPTURE.PQD", {{"FILM", "cap_f", BackFilm(12, "black")}, {"DELT", "black", SolidDelt(0)}});
    struct Row {
        ScreenId id;
        const char* key;  // pressed early in the film, or none
        ScreenId next;
        int16_t skipFlag;
    };
    // Space ends the film like its own end but sets the skip flag. Enter takes the row's skip id.
    // Where that id is 910 (scene 280) the queued kPopped comes back instead, and scene 210 always
    // goes on to the queue.
    const Row rows[] = {
        {6, nullptr, 8, 0},     // 7 is only for a missing film
        {6, "Space", 8, 1},
        {6, "Enter", 100, 1},
        {280, nullptr, 231, 0},
        {280, "Space", 231, 1},
        {280, "Enter", kPopped, 1},
        {210, nullptr, kPopped, 0},
        {210, "Enter", kPopped, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + (row.key != nullptr ? row.key : " at its end"));
        if (row.key != nullptr) ScriptFromNow({{300, std::string("key press ") + row.key}});
        // machine->now() is divided by 1,000,000 below to give milliseconds, so the 700 and 800
        // limits are in ms.
        const int64_t start = machine->now();
        EXPECT_EQ(Play(row.id), row.next);
        EXPECT_EQ(record.skip, row.skipFlag);
        // 12 frames of 20 ticks take about a second; a key ends the film early.
        const int64_t ms = (machine->now() - start) / 1'000'000;
        if (row.key != nullptr) {
            EXPECT_LT(ms, 700);
        } else {
            EXPECT_GT(ms, 800);
        }
    }
}

TEST_F(CutSceneTest, WithoutRowOrFilm) {
    // 900 and ids without a row give the fresh state's result at once.
    for (ScreenId id : {ScreenId(900), ScreenId(180), ScreenId(0), ScreenId(-1)}) {
        // Ids with no row, including 0 and -1, play nothing and give the result the fresh state
        // had after XLibResetResult.
        EXPECT_EQ(Play(id), -1) << id;
    }
    // A film that cannot be loaded: the row's next id, without playing.
    Pqd("LOGO.PQD", {{"DELT", "black", SolidDelt(0)}});
    // LOGO.PQD holds only the DELT, with no logo_f film, so scene 6 gives 7, its row's next id,
    // rather than the 8 that the end of its film gives.
    EXPECT_EQ(Play(6), 7);
    EXPECT_EQ(Play(7), 8) << "no VOSKLOGO.PQD at all";
    // A film naming a missing picture is not loaded either.
    Pqd("LOGO.PQD", {{"FILM", "logo_f", BackFilm(4, "nothere")}});
    // The FILM is present but names the DELT "nothere", which the file lacks. Loading fails as a
    // whole and Play again gives 7.
    EXPECT_EQ(Play(6), 7);
}

// Neither file is written in the fixture's tree, so both scenes fail to load their film and hand
// on kPopped rather than their row's id.
TEST_F(CutSceneTest, AMissingFilmBeforeTheQueueTakesTheNextIdFromTheQueue) {
    // Next id 910 is not handed on (it would end the game): the scene goes
    // on with the queued screen, as its film's end would.
    EXPECT_EQ(Play(240), kPopped) << "no FUNERAL.PQD";
    EXPECT_EQ(Play(231), kPopped) << "no MEDICAL.PQD";
}

// ------------------------------------------------------------------ the film by scene

TEST_F(CutSceneTest, HallFilmByTheSecretOrderRank) {
    // Each hall film shows its own colour from 100 to 103, so the pixel tells which film scene 390
    // chose.
    Pqd("SECRET.PQD", {{"FILM", "secret", BackFilm(2, "c100")},
                       {"FILM", "hall1_f", BackFilm(2, "c101")},
                       {"FILM", "hall2_f", BackFilm(2, "c102")},
                       {"FILM", "hall3_f", BackFilm(2, "c103")},
                       {"DELT", "c100", SolidDelt(100)},
                       {"DELT", "c101", SolidDelt(101)},
                       {"DELT", "c102", SolidDelt(102)},
                       {"DELT", "c103", SolidDelt(103)}});
    // Rank to film: 0 and 11 give "secret", 1 gives hall1, 2 to 4 give hall2, and 5 to 10 give
    // hall3.
    const std::pair<int16_t, int> rows[] = {{0, 100}, {1, 101}, {2, 102}, {4, 102}, {5, 103}, {10, 103}, {11, 100}};
    for (const auto& [rank, colour] : rows) {
        Career.pendingOrderRank = rank;
        EXPECT_EQ(Play(390), kPopped) << "rank " << rank;
        EXPECT_EQ(ScreenPixel(), colour) << "rank " << rank;
    }
}

TEST_F(CutSceneTest, SecretArmsFilmByTheBattlesLoaded) {
    // secarm2f lives in SECARM1.PQD and SECARM2.PQD and shows a medal that
    // only SECARM.PQD holds: it plays only with that file open as well.
    const auto arms = [](const char* back) {
        // The medal actor comes from SECARM.PQD only, so each arms film loads only while that file
        // is open as well as its own.
        return FilmOf(2, {Actor("DELT", back, Back()), Actor("DELT", "medal", WithB(0))});
    };
    Pqd("SECARM.PQD", {{"FILM", "secarm_f", BackFilm(2, "c110")},
                       {"DELT", "c110", SolidDelt(110)},
                       {"DELT", "medal", tools::DeltBytes(Solid(7, 8, 8))}});
    Pqd("SECARM1.PQD", {{"FILM", "secarm2f", arms("c111")}, {"DELT", "c111", SolidDelt(111)}});
    Pqd("SECARM2.PQD", {{"FILM", "secarm2f", arms("c112")}, {"DELT", "c112", SolidDelt(112)}});
    struct Row {
        std::vector<int> battles;
        int colour;
    };
    // With no battles, or only 8 and 9, scene 420 keeps secarm_f (110). Adding 10 picks SECARM1's
    // film (111), and 11 to 13 pick SECARM2's (112), also when all six are present.
    const Row rows[] = {
        {{}, 110}, {{8, 9}, 110}, {{8, 9, 10}, 111}, {{11, 12, 13}, 112}, {{8, 9, 10, 11, 12, 13}, 112},
    };
    for (const Row& row : rows) {
        // Every BATTLE8 to BATTLE13 file is removed before each row, so only the row's battles
        // exist when LoadCraftTexts reads them again.
        for (int n = 8; n <= 13; ++n) fs::remove(tree.install / "RESOURCE" / ("BATTLE" + std::to_string(n) + ".PQD"));
        for (int n : row.battles)
            Pqd("BATTLE" + std::to_string(n) + ".PQD",
                {{"TEXT", "battle" + std::to_string(n), tools::TextBytes({{"Battle " + std::to_string(n)}})}});
        ASSERT_TRUE(Runs([] { LoadCraftTexts(); }));
        EXPECT_EQ(Play(420), kPopped);
        EXPECT_EQ(ScreenPixel(), row.colour) << row.battles.size() << " battles";
    }
}

// ------------------------------------------------------------------ actors' parts

TEST_F(CutSceneTest, ActorPartsByUserWords) {
    // Three 8 by 8 cels coloured 20, 21 and 22, so the emblem's frame index can be checked against
    // the rank.
    const auto emblem = [] {
        std::vector<std::vector<uint8_t>> frames;
        for (int k = 0; k < 3; ++k) frames.push_back(tools::CelBytes(Solid(20 + k, 8, 8)));
        return tools::AnimBytes(frames);
    };
    std::vector<FilmBlock> blocks = {Actor("ANIM", "emblem", WithA(kRankEmblemActorA)),
                                     Actor("DELT", "glow", WithA(kColourOffsetActorA)),
                                     Actor("DELT", "plain", WithA(0))};
    // Eight medal actors with A from 2 to 9, to count how many a scene keeps for a rank.
    for (int16_t a = 2; a <= 9; ++a) blocks.push_back(Actor("DELT", "medal", WithA(a)));
    Pqd("PARTS.PQD", {{"FILM", "parts", FilmOf(2, blocks)},
                      {"ANIM", "emblem", emblem()},
                      {"DELT", "glow", tools::DeltBytes(Solid(1, 8, 8))},
                      {"DELT", "plain", tools::DeltBytes(Solid(2, 8, 8))},
                      {"DELT", "medal", tools::DeltBytes(Solid(3, 8, 8))}});
    struct Seen {
        int16_t emblemFrame = -1;
        bool emblemTicks = false;
        int medals = 0;
        int16_t highestMedal = 0;
        bool glowOffset = false;
        int16_t glowColour = 0;
        bool plainOffset = false;
    };
    // Loads the film directly rather than through Play, so the actors can be inspected before
    // anything frees them. XActorTickAll(0) runs each actor's tick once, which is when the
    // emblem's tick sets its frame.
    const auto load = [&](ScreenId id, int16_t rank) {
        record.current = id;
        Career.pendingOrderRank = rank;
        Seen seen;
        EXPECT_TRUE(Runs([&] {
            XResFile* file = OpenResourceFile("parts.pqd");
            const XRect rect{0, 0, 200, 320};
            XFilm* film = LoadSceneFilm("parts", &rect);
            ASSERT_NE(film, nullptr);
            XActorTickAll(0);
            for (XActor* a = XActorFirst(); a != nullptr; a = a->next) {
                // The actor name field holds up to 8 characters and need not end in a zero, so
                // strnlen bounds the copy.
                const std::string name(a->name, strnlen(a->name, 8));
                if (name == "emblem") {
                    seen.emblemTicks = a->tick == OnSecretOrderActorTick;
                    seen.emblemFrame = a->frameIndex;
                } else if (name == "medal") {
                    ++seen.medals;
                    seen.highestMedal = std::max(seen.highestMedal, a->userA);
                } else if (name == "glow") {
                    seen.glowOffset = a->draw == DrawColourOffsetActor;
                    seen.glowColour = a->colour;
                } else if (name == "plain") {
                    seen.plainOffset = a->draw == DrawColourOffsetActor;
                }
            }
            // Films are freed and the file closed inside each load, so the next call starts with
            // an empty actor list and counts only its own film's actors.
            XFilmFreeChain(XFilmGetList());
            XResCloseFile(file);
        }));
        return seen;
    };
    // The rank emblem and the medals in scene 420: frame 2 above rank 3,
    // else the rank - 1 (0 for none); medal A only from rank A + 2.
    struct Row {
        int16_t rank;
        int16_t frame;
        int medals;
    };
    // For example, rank 9 keeps medals with A from 2 to 7: six medals, the highest being 7. Rank
    // 11 keeps all eight, and ranks up to 3 keep none.
    for (const Row& row : {Row{0, 0, 0}, Row{1, 0, 0}, Row{2, 1, 0}, Row{3, 2, 0}, Row{4, 2, 1}, Row{9, 2, 6},
                           Row{11, 2, 8}}) {
        SCOPED_TRACE("rank " + std::to_string(row.rank));
        const Seen seen = load(420, row.rank);
        EXPECT_TRUE(seen.emblemTicks);
        EXPECT_EQ(seen.emblemFrame, row.frame);
        EXPECT_EQ(seen.medals, row.medals);
        if (row.medals > 0) {
            EXPECT_EQ(seen.highestMedal, row.medals + 1);
        }
        EXPECT_FALSE(seen.glowOffset);
    }
    // The glow of the launch scenes is a colour offset.
    for (const auto& [id, colour] : {std::pair<ScreenId, int16_t>{130, 112}, {270, 160}}) {
        const Seen seen = load(id, 9);
        EXPECT_TRUE(seen.glowOffset) << id;
        EXPECT_EQ(seen.glowColour, colour) << id;
        EXPECT_FALSE(seen.plainOffset);
        EXPECT_FALSE(seen.emblemTicks) << "the emblem's part is scene 420's";
        EXPECT_EQ(seen.medals, 8);
    }
    const Seen other = load(6, 9);
    EXPECT_FALSE(other.glowOffset);
    EXPECT_FALSE(other.emblemTicks);
    EXPECT_EQ(other.medals, 8);
}

// ------------------------------------------------------------------ unpacked cels

// A picture with runs, noise and transparent gaps.
tools::CelPicture Busy(int width, int height, int seed) {
    // A pixel is 0 wherever (x / 5 + y + seed) is a multiple of 7. Of the others, about 6 in 11
    // are 50, making runs, and the rest are (x × y + seed) mod 250 + 1, which falls in 1 to 250.
    tools::CelPicture p = Solid(0, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = (x / 5 + y + seed) % 7 == 0 ? 0 : ((x * 13 + y * 7 + seed) % 11 < 6 ? 50 : (x * y + seed) % 250 + 1);
            p.pixels[size_t(y * width + x)] = uint8_t(v);
        }
    return p;
}

std::vector<uint8_t> HandleBytes(XHandle h, size_t n) {
    // Copies only the first n bytes. Callers check first that the handle is at least n bytes long.
    const auto* p = static_cast<const uint8_t*>(XMemHdlLock(h));
    std::vector<uint8_t> bytes(p, p + n);
    XMemHdlUnlock(h);
    return bytes;
}

TEST_F(CutSceneTest, ExpandCelRowsUnpacksEveryRowAndReadsOnlyTheCel) {
    const tools::CelOptions packed{0, tools::CelPacking::Packed}, unpacked{0, tools::CelPacking::Unpacked};
    std::vector<uint8_t> out(64000);
    // Sizes from a single pixel up to 300 by 120. The seed is the width, so each size gets a
    // different pattern.
    for (const auto& [w, h] : {std::pair{1, 1}, {17, 9}, {64, 40}, {300, 120}}) {
        const tools::CelPicture picture = Busy(w, h, w);
        const std::vector<uint8_t> cel = tools::CelBytes(picture, packed);
        const std::vector<uint8_t> expected = tools::CelBytes(picture, unpacked);
        // The result is the unpacked byte count, and 0 means the cel was refused. The output must
        // equal the tools' own unpacked form byte for byte.
        ASSERT_EQ(ExpandCelRows(out.data(), cel.data(), int32_t(cel.size())), int32_t(expected.size())) << w;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << w;
        // An unpacked cel comes out as it went in.
        EXPECT_EQ(ExpandCelRows(out.data(), expected.data(), int32_t(expected.size())), int32_t(expected.size()));
        // Cut anywhere, the cel is not taken; the copy is exactly as long as
        // the bytes given, so a read past them would be caught.
        for (size_t k = 0; k < cel.size(); k += std::max<size_t>(1, cel.size() / 97)) {
            const std::vector<uint8_t> cut(cel.begin(), cel.begin() + ptrdiff_t(k));
            EXPECT_EQ(ExpandCelRows(out.data(), cut.data(), int32_t(cut.size())), 0) << w << " cut at " << k;
        }
    }
    // A packed row of 4 pixels (head 9) whose run is of 5 (packet 11).
    const std::vector<uint8_t> bad = {0, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 0, 0, 11, 9, 0, 0};
    EXPECT_EQ(ExpandCelRows(out.data(), bad.data(), int32_t(bad.size())), 0);
    // A cel whose unpacked form would pass 63,000 bytes.
    const std::vector<uint8_t> huge = tools::CelBytes(Solid(9, 320, 200), tools::CelOptions{-1, tools::CelPacking::Packed});
    EXPECT_EQ(ExpandCelRows(out.data(), huge.data(), int32_t(huge.size())), 0);
}

TEST_F(CutSceneTest, UnpackedCelsBeforeTheScenePlays) {
    const tools::CelOptions packed{0, tools::CelPacking::Packed}, unpacked{0, tools::CelPacking::Unpacked};
    std::vector<tools::CelPicture> frames = {Busy(40, 30, 1), Busy(64, 64, 2), Busy(250, 190, 3)};
    std::vector<std::vector<uint8_t>> cels;
    for (const auto& f : frames) cels.push_back(tools::CelBytes(f, packed));
    // Frame 2 unpacks to 48,650 bytes (250 x 190 pixels and 190 row heads):
    // it stays packed.
    ASSERT_GE(tools::CelBytes(frames[2], unpacked).size(), 48000u);
    // "shared" appears as two actors drawing one cel, and "asis" has user word B 24 rather than
    // kUnpackedActorB. Both must keep their packed bytes, while "frames" and "single" are
    // unpacked.
    Pqd("UNPACK.PQD",
        {{"FILM", "unpack",
          FilmOf(2, {Actor("ANIM", "frames", WithB(kUnpackedActorB)), Actor("DELT", "single", WithB(kUnpackedActorB)),
                     Actor("DELT", "shared", WithB(kUnpackedActorB)), Actor("DELT", "shared", WithB(kUnpackedActorB)),
                     Actor("DELT", "asis", WithB(24))})},
         {"ANIM", "frames", tools::AnimBytes(cels)},
         {"DELT", "single", tools::DeltBytes(frames[0], packed)},
         {"DELT", "shared", tools::DeltBytes(frames[1], packed)},
         {"DELT", "asis", tools::DeltBytes(frames[0], packed)}});
    // Scene 6 gives no scene-specific parts, so only the unpack marker acts on these actors.
    record.current = 6;
    EXPECT_TRUE(Runs([&] {
        XResFile* file = OpenResourceFile("unpack.pqd");
        const XRect rect{0, 0, 200, 320};
        XFilm* film = LoadSceneFilm("unpack", &rect);
        ASSERT_NE(film, nullptr);
        const auto isUnpacked = [&](XHandle h, const tools::CelPicture& picture) {
            const std::vector<uint8_t> expected = tools::CelBytes(picture, unpacked);
            // The handle may be larger than the unpacked form, so only its leading bytes are
            // compared.
            return XMemHdlSize(h) >= int32_t(expected.size()) && HandleBytes(h, expected.size()) == expected;
        };
        const auto isPacked = [&](XHandle h, const tools::CelPicture& picture) {
            const std::vector<uint8_t> expected = tools::CelBytes(picture, packed);
            return XMemHdlSize(h) >= int32_t(expected.size()) && HandleBytes(h, expected.size()) == expected;
        };
        int shared = 0;
        for (XActor* a = XActorFirst(); a != nullptr; a = a->next) {
            const std::string name(a->name, strnlen(a->name, 8));
            if (name == "frames") {
                EXPECT_TRUE(isUnpacked(XActorGetCelAt(a, 0), frames[0]));
                EXPECT_TRUE(isUnpacked(XActorGetCelAt(a, 1), frames[1]));
                EXPECT_TRUE(isPacked(XActorGetCelAt(a, 2), frames[2])) << "48,000 bytes or more stay packed";
            } else if (name == "single") {
                EXPECT_TRUE(isUnpacked(a->cel, frames[0]));
            } else if (name == "shared") {
                ++shared;
                EXPECT_TRUE(isPacked(a->cel, frames[1])) << "another actor draws the same cel";
            } else if (name == "asis") {
                EXPECT_TRUE(isPacked(a->cel, frames[0]));
            }
        }
        // Both actors named "shared" must be found. This checks that one cel drawn by two actors
        // is left alone for each of them.
        EXPECT_EQ(shared, 2);
        // The canvas lent as scratch is left clear.
        const uint8_t* pixels = XBmLock(XCanvasGetCurrent());
        EXPECT_TRUE(std::all_of(pixels, pixels + 64000, [](uint8_t v) { return v == 0; }));
        XBmUnlock(XCanvasGetCurrent());
        XFilmFreeChain(XFilmGetList());
        XResCloseFile(file);
    }));
}

// ------------------------------------------------------------------ the video

class VideoSceneTest : public CutSceneTest {
protected:
    // PLATFORM.PQD: films of scenes 60, 61 and 70, each a background of
    // colour 30 and the video's place in front of it.
    void SetUp() override {
        CutSceneTest::SetUp();
        // The background is on layer 20000, not Back's default of 200. The 8 by 8 slot with the
        // video word marks where the video goes, so the centre pixel shows the background whenever
        // no video is drawn.
        const auto film = [](uint16_t length) {
            return FilmOf(length, {Actor("DELT", "back", Back(20000)), Actor("DELT", "slot", WithA(kVideoActorA))});
        };
        // platb2_f is scene 61's film in the table. The other two names serve scenes 60 and 70,
        // and each runs 12 frames.
        Pqd("PLATFORM.PQD", {{"FILM", "plat_f", film(12)},
                             {"FILM", "platb2_f", film(12)},
                             {"FILM", "chasea1f", film(12)},
                             {"DELT", "back", SolidDelt(30)},
                             {"DELT", "slot", tools::DeltBytes(Solid(31, 8, 8))}});
        pictures = VideoPictures(6);
        stream = VideoStream(pictures);
    }

    std::vector<tools::WrkPicture> pictures;
    std::vector<uint8_t> stream;
};

TEST_F(VideoSceneTest, TheVideoPlaysInsideTheSceneAndTheNextStreamIsQueued) {
    struct Row {
        const char* what;
        uint8_t kind;
        bool present;
        bool video;
        const char* queued;  // the next scene's stream, left in the queue
    };
    // Install kind 0 reads the stream from the CD folder by a name with a leading backslash. Kind
    // 2 reads it from the install tree by the same path without the leading backslash, as the
    // queued name shows.
    const Row rows[] = {
        {"from the disc", 0, true, true, "\\qendemo\\astream\\scene13a.wrk"},
        {"from the current directory", 2, true, true, "qendemo\\astream\\scene13a.wrk"},
        {"a stream that cannot be started", 0, false, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InstallKind = row.kind;
        const fs::path cd = tree.d / "QENDEMO" / "ASTREAM" / "SCENE12A.WRK";
        const fs::path current = tree.install / "QENDEMO" / "ASTREAM" / "SCENE12A.WRK";
        // Both copies of scene 61's stream are removed, then only the one for the row's kind is
        // put back. The third row, which has neither, shows a stream that cannot be started.
        fs::remove(cd);
        fs::remove(current);
        if (row.present) HostFile(row.kind == 2 ? current : cd, stream);
        // The next scene's stream, for the queue.
        HostFile(tree.d / "QENDEMO" / "ASTREAM" / "SCENE13A.WRK", stream);
        HostFile(tree.install / "QENDEMO" / "ASTREAM" / "SCENE13A.WRK", stream);
        ASSERT_TRUE(Runs([&] {
            // The stream system is restarted on the source that matches the row's install kind, so
            // its reads go to the folder that row filled.
            XStreamSetSource(row.kind == 2 ? 1 : 0, row.kind == 2 ? 'C' : 'D');
            ASSERT_EQ(XStreamInit(8 * XSTREAM_BLOCK, 4 * XSTREAM_BLOCK), 1);
        }));
        EXPECT_EQ(Play(61), 70) << "the film goes on to its end";
        const std::vector<uint8_t> screen = Screen();
        if (row.video) {
            // The video's last picture is still on the whole screen after the film ends, covering
            // the background of colour 30.
            EXPECT_TRUE(screen == pictures.back()) << "the last frame stays on the screen";
        } else {
            EXPECT_EQ(ScreenPixel(), 30) << "the film plays without its video";
        }
        EXPECT_FALSE(GetStreamVideo().on);
        ASSERT_TRUE(Runs([&] {
            XStreamEntry head{};
            if (row.queued != nullptr) {
                // Entry 0 must be the next scene's stream and there must be no entry 1, so exactly
                // one stream is left queued after scene 61.
                ASSERT_EQ(XStreamEntryForTest(0, &head), 1);
                EXPECT_STREQ(head.name, row.queued);
                EXPECT_EQ(XStreamEntryForTest(1, &head), 0);
            }
        }));
    }
}

TEST_F(VideoSceneTest, NoVideoWithoutAStreamOrItsMemory) {
    HostFile(tree.d / "QENDEMO" / "ASTREAM" / "SCENE13A.WRK", stream);
    // Scene 60 has no stream: its film's video place is dropped.
    EXPECT_EQ(Play(60), 61);
    EXPECT_EQ(ScreenPixel(), 30);
    // Too little memory for both pictures: the frame handle is given back
    // and the scene plays without video (the fixture's leak check).
    XHandle filler = 0;
    // The filler takes all but about 200,000 bytes of the largest free block. The video's two
    // full-screen pictures then cannot both be allocated.
    ASSERT_TRUE(Runs([&] { filler = XMemHdlAlloc(XMemHdlLargestFree() - 200000, XMEM_TYPE_ANY); }));
    EXPECT_EQ(Play(70), 71);
    EXPECT_EQ(ScreenPixel(), 30);
    ASSERT_TRUE(Runs([&] { XMemHdlFree(filler); }));
    // With the filler freed the same scene plays its video, and the last picture stays on the
    // screen.
    EXPECT_EQ(Play(70), 71);
    EXPECT_TRUE(Screen() == pictures.back());
}

// ------------------------------------------------------------------ the video actor's reads

class VideoReadTest : public CutSceneTest {
protected:
    // The stream's bytes from D:\V.WRK, started, and an actor made the
    // video actor; body(actor) runs with it.
    void WithVideo(const std::vector<uint8_t>& bytes, const std::function<void(XActor*)>& body) {
        // The stream must be queued before XStreamStart will start it. The actor is then set up
        // over the whole screen before StartStreamVideo takes it.
        HostFile(tree.d / "V.WRK", bytes);
        ASSERT_TRUE(Runs([&] {
            ASSERT_EQ(XStreamQueueFile("\\V.WRK"), 1);
            ASSERT_EQ(XStreamStart("\\V.WRK"), 1);
            XActor* actor = XActorAlloc(0);
            const XRect rect{0, 0, 200, 320};
            XActorSetUp(actor, &rect, 0, 0, 0, 0, nullptr, nullptr);
            ASSERT_EQ(StartStreamVideo(actor), 1);
            EXPECT_EQ(XActorGetLayer(actor), kVideoActorLayer);
            XActorSwitchOn(actor);
            body(actor);
            // Teardown undoes the setup in reverse: the video is stopped before its actor is
            // freed, and the stream's head entry is dropped last.
            StopStreamVideo();
            XActorFree(actor);
            XStreamDropHead();
        }));
    }

    // Copies the video's shown bitmap, 320 × 200 = 64,000 bytes, so it can be compared with a
    // picture after the lock is released.
    static std::vector<uint8_t> Shown() {
        const uint8_t* p = XBmLock(&GetStreamVideo().shown);
        std::vector<uint8_t> pixels(p, p + 64000);
        XBmUnlock(&GetStreamVideo().shown);
        return pixels;
    }

    // Reads frame after frame while the actor stays active; the frames
    // decoded, each checked against the pictures.
    int Play(XActor* actor, const std::vector<tools::WrkPicture>& pictures) {
        int shown = 0;
        // Only a read that leaves the actor active has shown a frame. The read that switches the
        // actor off is not counted. The limit of 20 bounds a stream that would never end.
        for (int i = 0; i < 20 && XActorIsActive(actor) != 0; ++i) {
            ReadStreamFrame(actor);
            if (XActorIsActive(actor) == 0) break;
            EXPECT_TRUE(Shown() == pictures[size_t(shown)]) << "frame " << shown;
            ++shown;
        }
        return shown;
    }
};

TEST_F(VideoReadTest, FramesAreShownOneAnUpdateUntilTheCountRunsOut) {
    const std::vector<tools::WrkPicture> pictures = VideoPictures(4);
    WithVideo(VideoStream(pictures), [&](XActor* actor) {
        EXPECT_EQ(Play(actor, pictures), 4);
        EXPECT_EQ(XActorIsActive(actor), 0);
        EXPECT_TRUE(Shown() == pictures.back()) << "the last frame stays";
    });
    // A count of 0 shows nothing: the first update switches the actor off.
    WithVideo(VideoStream({}), [&](XActor* actor) {
        ReadStreamFrame(actor);
        EXPECT_EQ(XActorIsActive(actor), 0);
        EXPECT_EQ(GetStreamVideo().headerRead, 0);
        EXPECT_TRUE(Shown() == std::vector<uint8_t>(64000, 0));
    });
}

TEST_F(VideoReadTest, ShortReadsAndMalformedFramesEndTheVideo) {
    const std::vector<tools::WrkPicture> pictures = VideoPictures(3);
    const std::vector<uint8_t> whole = VideoStream(pictures);
    // Where the frames start.
    std::vector<size_t> frameAt;
    // After a 16-byte header, each frame is a 4-byte little-endian length followed by that many
    // bytes. A frame at offset 16 with length L is followed by the next frame at 20 + L.
    for (size_t at = 16; at < whole.size();) {
        frameAt.push_back(at);
        at += 4 + (whole[at] | whole[at + 1] << 8 | whole[at + 2] << 16 | size_t(whole[at + 3]) << 24);
    }
    ASSERT_EQ(frameAt.size(), 3u);
    const auto cut = [&](size_t k) { return std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(k)); };
    // Frame 1's data changed in place: its first record's run made too long.
    std::vector<uint8_t> overrun = whole;
    overrun[frameAt[1] + 4 + 2] = 0xFE;  // a literal of 127 pixels
    std::vector<uint8_t> trailing = whole;
    // The inserted byte starts frame 2's space, and frame 1's length grows by one to cover it, so
    // frame 1 ends with a byte its blocks never read.
    trailing.insert(trailing.begin() + ptrdiff_t(frameAt[2]), 0x00);  // a byte after frame 1's blocks...
    trailing[frameAt[1]] = uint8_t(trailing[frameAt[1]] + 1);         // ...counted in its length
    std::vector<uint8_t> tooLong = whole;
    // Read little-endian these are 0x0001F401, which is 128,001 bytes.
    tooLong[frameAt[1]] = 0x01;  // a length above 128,000 bytes
    tooLong[frameAt[1] + 1] = 0xF4;
    tooLong[frameAt[1] + 2] = 0x01;
    tooLong[frameAt[1] + 3] = 0x00;
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        int shown;
    };
    // Each row's shown count is how many frames read fully before the damage. A cut inside the
    // header or inside frame 0 shows none, and a cut in frame 1's length leaves frame 0.
    const Row rows[] = {
        {"the header cut", cut(10), 0},
        {"frame 0's length cut", cut(frameAt[0] + 2), 0},
        {"frame 0's data cut", cut(frameAt[0] + 100), 0},
        {"frame 1's length cut", cut(frameAt[1] + 3), 1},
        {"frame 2's data cut short of its end", cut(whole.size() - 1), 2},
        {"frame 1's runs pass a block", overrun, 1},
        {"frame 1 ends with a byte its blocks do not use", trailing, 1},
        {"frame 1 longer than the frame buffer", tooLong, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WithVideo(row.bytes, [&](XActor* actor) {
            EXPECT_EQ(Play(actor, pictures), row.shown);
            EXPECT_EQ(XActorIsActive(actor), 0);
            // After a bad frame the last good picture stays, or the bitmap stays all zero if no
            // frame was good.
            EXPECT_TRUE(Shown() == (row.shown > 0 ? pictures[size_t(row.shown - 1)] : tools::WrkPicture(64000, 0)))
                << "the last good frame stays";
        });
    }
}

TEST_F(VideoReadTest, APendingTransitionOrAHiddenActorDelaysAFrame) {
    const std::vector<tools::WrkPicture> pictures = VideoPictures(3);
    WithVideo(VideoStream(pictures), [&](XActor* actor) {
        ReadStreamFrame(actor);
        ASSERT_TRUE(Shown() == pictures[0]);
        // While a transition is pending, reads show nothing new and the frame count is not used
        // up: 2 of the 3 frames remain after two such reads.
        XFilmSetPendingTransition(2, 2);
        ReadStreamFrame(actor);
        ReadStreamFrame(actor);
        EXPECT_TRUE(Shown() == pictures[0]);
        EXPECT_EQ(GetStreamVideo().framesLeft, 2);
        XFilmClearPendingTransition();
        // A hidden actor also holds its frame back. Once shown again it reads frame 1, so the
        // delayed frame is played rather than dropped.
        XActorHide(actor);
        ReadStreamFrame(actor);
        EXPECT_TRUE(Shown() == pictures[0]);
        XActorShow(actor);
        ReadStreamFrame(actor);
        EXPECT_TRUE(Shown() == pictures[1]) << "the frame after, not one skipped";
    });
}

// ------------------------------------------------------------------ frame periods, shadow, cycling

TEST_F(CutSceneTest, FramePeriodsShadowAndColourCyclingAroundTheScenes) {
    tools::Pltt cycling = tools::DemoStandardPalette();
    cycling.cycles = {{4915, 70, 79}};
    // Each film puts a background of colour 70 behind a palette block taken from "lights", whose
    // cycle runs over colours 70 to 79. AWARDS.PQD gets a dummy resource, with the award film
    // itself in AWARDS1.PQD.
    const auto film = [&](const char* pqd, const char* name, const char* extraPqd) {
        Pqd(pqd, {{"FILM", name,
                   FilmOf(12, {Actor("DELT", "back", Back()),
                               FilmBlock{"PLTT", "lights", tools::kFilmKindPalette, FilmStream().Frame(0).Palette().End().Bytes()}})},
                  {"DELT", "back", SolidDelt(70)},
                  {"PLTT", "lights", tools::PlttBytes(cycling)}});
        if (extraPqd != nullptr) Pqd(extraPqd, {{"DELT", "unused", SolidDelt(1)}});
    };
    film("VORBHULL.PQD", "vorbh_f", nullptr);
    film("CITY.PQD", "city1_f", nullptr);
    film("BRIDGE.PQD", "brdg1b_f", nullptr);
    film("AWARDS1.PQD", "award8", "AWARDS.PQD");
    film("LOGO.PQD", "logo_f", nullptr);
    struct Row {
        ScreenId id;
        int16_t periodDuring, periodAfter;
        int16_t shadowDuring;
        bool cycling;
    };
    // Scene 10 runs at a period of 20 both during and after, with no shadow. Scene 20 keeps 7 and
    // turns the palette's cycling on. Scene 50 runs at 24 and leaves 20 behind. The other two keep
    // 7 with the shadow on.
    const Row rows[] = {
        {10, 20, 20, 0, false}, {20, 7, 7, 0, true}, {50, 24, 20, 1, false}, {258, 7, 7, 1, false}, {6, 7, 7, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(Runs([] {
            // Each row starts from a period of 7, the shadow on and the cursor shown, so the probe
            // sees only what the scene itself changed.
            XTimerSetFramePeriod(7);
            XCanvasShadowEnable();
            if (XCursorIsVisible() == 0) XCursorShow();
        }));
        struct {
            int16_t period = -1, shadow = -1, cursor = -1;
            bool cycling = false;
        } seen;
        // At 300 ms the scene is under way. The palette list is walked because cycling may be on
        // in any of the palettes loaded.
        ProbeAt(300, [&] {
            seen.period = XTimerGetFramePeriod();
            seen.shadow = XCanvasShadowMaintained();
            seen.cursor = XCursorIsVisible();
            for (XPalette* p = XPalGetList(); p != nullptr; p = p->next) seen.cycling = seen.cycling || p->cyclingOn != 0;
        });
        Play(row.id);
        machine->onScriptEvent = nullptr;
        EXPECT_EQ(seen.period, row.periodDuring);
        EXPECT_EQ(seen.shadow, row.shadowDuring);
        // The cursor is hidden during every scene, and the shadow is kept again after every one,
        // whatever it was during the scene.
        EXPECT_EQ(seen.cursor, 0);
        EXPECT_EQ(seen.cycling, row.cycling);
        EXPECT_TRUE(Runs([&] {
            EXPECT_EQ(XTimerGetFramePeriod(), row.periodAfter);
            EXPECT_EQ(XCanvasShadowMaintained(), 1);
        }));
    }
}

}  // namespace

namespace {

// ------------------------------------------------------------------ the launch scene

TEST_F(CutSceneTest, LaunchSceneFilmComesFromThePlayerCraftsFile) {
    // The craft's text names the film; the film's backdrop is in LAUNCH.PQD.
    std::vector<tools::TextGroup> text(5, tools::TextGroup{"x"});
    // Group 4 of the craft's text names the launch film. The other groups are filler so that group
    // exists.
    text[4] = {"lfilm", "lscreen"};
    Pqd("SHIP1.PQD", {{"TEXT", "ship1", tools::TextBytes(text)}, {"FILM", "lfilm", BackFilm(3, "lback")}});
    Pqd("LAUNCH.PQD", {{"FILM", "lnch_f", BackFilm(3, "other")},
                       {"DELT", "lback", SolidDelt(120)},
                       {"DELT", "other", SolidDelt(121)}});
    ASSERT_TRUE(Runs([] { LoadCraftTexts(); }));
    Career.playerCraft = 0;
    // Colour 120 is lback's, from LAUNCH.PQD, not the 121 that lnch_f would show. The film came
    // from the craft's file and its picture from LAUNCH.PQD.
    EXPECT_EQ(Play(270), 4);
    EXPECT_EQ(ScreenPixel(), 120);
    // Without the craft's text there is no film name: nothing plays.
    ASSERT_TRUE(Runs([] { FreeCraftTexts(); }));
    EXPECT_EQ(Play(270), 4);
    // The 120 is left over from the earlier Play, which shows that this Play drew nothing but
    // still returned 4.
    EXPECT_EQ(ScreenPixel(), 120) << "the screen as it was";
}

// ------------------------------------------------------------------ the demo's scenes

class DemoScenesTest : public CutSceneTest {
protected:
    void SetUp() override {
        CutSceneTest::SetUp();
        // The demo tree with its scenes, front-end files and front-end sounds is written under the
        // key "scenes".
        demo_cache::Write("scenes", tree, [](tools::DemoTree& t) {
            tools::DemoWriteScenes(t);
            tools::DemoWriteFront(t);
            tools::DemoWriteFrontSound(t);
        });
    }
};

TEST_F(DemoScenesTest, EveryDemoFilmLoadsWithItsParts) {
    ASSERT_TRUE(Runs([] { LoadCraftTexts(); }));
    std::vector<std::pair<std::string, std::string>> films;  // file, film
    for (const tools::DemoSceneFilm& f : tools::DemoSceneFilms()) films.push_back({f.pqd, f.film});
    // Filled by GetLaunchFilmName from the craft texts loaded above. That film is looked for in
    // SHIP1.PQD like the others.
    char launch[32] = {};
    ASSERT_TRUE(Runs([&] { GetLaunchFilmName(launch, sizeof launch); }));
    films.push_back({"SHIP1.PQD", launch});
    for (const auto& [pqd, name] : films) {
        SCOPED_TRACE(name);
        int videoPlaces = 0, unpacked = 0, emblems = 0, medals = 0, glows = 0;
        EXPECT_TRUE(Runs([&] {
            XResFile* file = OpenResourceFile(pqd.c_str());
            // LAUNCH.PQD and the speech bank stay open beside the film's own file, so films that
            // take pictures or sounds from them can load.
            XResFile* launchFile = OpenResourceFile("launch.pqd");
            // The speech the city's film plays, as the front end's banks give it.
            XResFile* speech = OpenResourceFile("qenspch.pqd");
            ASSERT_NE(file, nullptr);
            // Scene 6 gives no scene-specific parts, so every actor the film names is kept with
            // its user words for counting.
            record.current = 6;  // no scene's own parts
            const XRect rect{0, 0, 200, 320};
            XFilm* film = LoadSceneFilm(name.c_str(), &rect);
            ASSERT_NE(film, nullptr);
            EXPECT_GE(film->length, 40);
            for (XActor* a = XActorFirst(); a != nullptr; a = a->next) {
                videoPlaces += a->userA == kVideoActorA;
                unpacked += a->userB == kUnpackedActorB;
                emblems += a->userA == kRankEmblemActorA;
                medals += a->userA >= 2 && a->userA <= 9;
                glows += a->userA == kColourOffsetActorA;
            }
            // Films and sound objects are freed and the files closed in reverse order of opening,
            // so each film is counted alone.
            XFilmFreeChain(XFilmGetList());
            XSndObjFreeChain(XSndObjGetList());
            XResCloseFile(speech);
            XResCloseFile(launchFile);
            XResCloseFile(file);
        }));
        // Without a stream started the video's place is dropped.
        EXPECT_EQ(videoPlaces, 0);
        // Of the demo films, only logo_f has an unpacked actor, only secarm_f has the emblem and
        // the eight medals, and only the launch film has a glow.
        EXPECT_EQ(unpacked, name == "logo_f" ? 1 : 0);
        EXPECT_EQ(emblems, name == "secarm_f" ? 1 : 0);
        EXPECT_EQ(medals, name == "secarm_f" ? 8 : 0);
        EXPECT_EQ(glows, name == launch ? 1 : 0);
    }
    // Every caption of a scene the demo has a film for ends within the film.
    for (int k = 0; k < kCaptionRecords; ++k) {
        const CaptionRecord& caption = kCaptionTable[k];
        const int16_t row = FindSceneRow(caption.screen);
        if (row < 0) continue;
        for (const tools::DemoSceneFilm& f : tools::DemoSceneFilms()) {
            if (SceneTable[row].film == std::string(f.film)) {
                EXPECT_LE(caption.endFrame, f.length) << "caption " << k << " of screen " << caption.screen;
            }
        }
    }
}

TEST_F(DemoScenesTest, ADemoVideoScenePlaysItsStream) {
    // Scene 61's stream on the CD; the next scene's is queued behind it.
    for (const tools::DemoSceneVideo& v : tools::DemoSceneVideos()) {
        // Only scene 61's stream, SCENE12A.WRK, is written, and it goes to the CD folder that
        // install kind 0 reads.
        if (std::string(v.file) != "SCENE12A.WRK") continue;
        const std::vector<tools::WrkPicture> pictures = tools::DemoSceneVideoPictures(v);
        HostFile(tree.d / "QENDEMO" / "ASTREAM" / v.file, tools::DemoSceneVideoStream(v, pictures));
        int16_t framesLeft = -1, on = 0;
        bool shownIsAPicture = false;
        ProbeAt(2500, [&] {
            framesLeft = GetStreamVideo().framesLeft;
            on = GetStreamVideo().on;
            const uint8_t* shown = XBmLock(&GetStreamVideo().shown);
            // The number of frames shown so far is the total minus framesLeft, so the latest
            // picture's index is one less. For example, 100 frames with 60 left gives index 39.
            const int k = v.frames - framesLeft - 1;
            shownIsAPicture = k >= 0 && std::equal(shown, shown + 64000, pictures[size_t(k)].begin());
            XBmUnlock(&GetStreamVideo().shown);
        });
        EXPECT_EQ(Play(61), 70);
        machine->onScriptEvent = nullptr;
        // At 2.5 seconds the video is still on, has shown more than 10 frames, and the picture on
        // the screen is one of the stream's own.
        EXPECT_EQ(on, 1);
        EXPECT_GT(framesLeft, 0);
        EXPECT_LT(framesLeft, v.frames - 10);
        EXPECT_TRUE(shownIsAPicture);
    }
}

}  // namespace
