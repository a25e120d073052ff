// XFILM loading: blocks and their objects (images loaded once and shared,
// voices shared, names compared byte for byte), the block hook, refused
// films leaving nothing behind (a table of malformed resources), objects
// freed by their type, the film list and the argument checks.
#include "lib/present/xfilm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/present/xactor.h"
#include "lib/present/xpal.h"
#include "tests/present/film_fixture.h"
#include "tools/lib/lebytes.h"

namespace {

using tools::FilmStream;
using tools::kFilmKindActor;
using tools::kFilmKindPalette;
using tools::kFilmKindSound;
using tools::kFilmKindView;

// Every test compares Counts() with the fixture's unloaded baseline, so a refused or freed film
// must return every handle and pointer it took.
class XFilmTest : public presenttest::FilmFixture {};

TEST_F(XFilmTest, TwoBlocksNamingOneImageLoadItOnceAndFreeItOnce) {
    // Both blocks name the same DELT image "runs", so the second block's actor must reuse the
    // first actor's cel rather than load it again.
    XFilm* film = Load(FilmOf(2, {Block("DELT", "runs", kFilmKindActor, FilmStream().Frame(0).End()),
                                  Block("DELT", "runs", kFilmKindActor, FilmStream().Frame(0).End())}));
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(XFilmGetList(), film);
    EXPECT_EQ(film->blockCount, 2);
    // Or-ing the two flags tests both for zero at once: a freshly loaded film is neither shown nor
    // running.
    EXPECT_EQ(XFilmIsShown(film) | XFilmIsRunning(film), 0);
    EXPECT_EQ(XFilmOwnsBlocks(film), XFILM_OWNS_BLOCKS);
    EXPECT_EQ(std::string(film->name, 1), "t");
    XActor* first = ActorOf(film, 0);
    XActor* second = ActorOf(film, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(XActorGetCel(second), XActorGetCel(first));
    // Only the actor that loaded the cel owns it; the sharer's zero ownership is what lets the cel
    // be freed once.
    EXPECT_NE(XActorOwnsCels(first), 0);
    EXPECT_EQ(XActorOwnsCels(second), 0);
    EXPECT_EQ(std::string(second->name, 4), "runs");
    int32_t start = 0, end = 0;
    XActorGetTimeline(second, &start, &end);
    // A block actor reports a timeline of (-1, -1), unlike a bare film from XFilmAlloc, whose
    // timeline reads (0, -1) in RecordsAndAccessors.
    EXPECT_EQ((std::pair{start, end}), (std::pair{-1, -1}));
    // The table, two blocks and one cel.
    EXPECT_EQ(Counts().handles, unloaded.handles + 4);
    // Freeing the chain from the list head must remove both actors and drop the counts back to the
    // baseline, which checks that the shared cel is released exactly once.
    XFilmFreeChain(XFilmGetList());
    EXPECT_EQ(XActorFirst(), nullptr);
    EXPECT_EQ(Counts(), unloaded);
}

TEST_F(XFilmTest, ImagesTheProgramLoadedAreSharedByTheirExactName) {
    // No film resources are registered; "runs" is loaded by the program itself before any film
    // exists.
    RegisterFilms({});
    XActor* program = XActDeltLoad("runs", P(Rect(0, 0, 320, 200)), 0, 0, 0);
    ASSERT_NE(program, nullptr);
    tools::PqdContainer upper;
    tools::PqdAdd(upper, "DELT", "RUNS", tools::DeltBytes(tools::DemoTestCels()[0].picture));
    // The upper-case "RUNS" image lives in its own container, so the film's second block can find
    // it under that exact name.
    Register(upper, "UPPER.PQD");
    XFilm* film = Load(FilmOf(1, {Block("DELT", "runs", kFilmKindActor, FilmStream().End()),
                                  Block("DELT", "RUNS", kFilmKindActor, FilmStream().End())}));
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(XActorGetCel(ActorOf(film, 0)), XActorGetCel(program));
    // A block name is not folded to the actor's lower case: "RUNS" loads its own.
    EXPECT_NE(XActorGetCel(ActorOf(film, 1)), XActorGetCel(program));
    XFilmFreeChain(XFilmGetList());
    // The film frees only what it made: the program's actor stays at the head of the actor list
    // and is freed by the test.
    EXPECT_EQ(XActorFirst(), program);
    XActorFree(program);
}

TEST_F(XFilmTest, AMissingImageRefusesTheFilmAndFreesWhatItMade) {
    // The first two blocks load before the ANIM block "missing" fails, so the refusal must undo
    // the objects already made.
    EXPECT_EQ(Load(FilmOf(2, {Block("DELT", "runs", kFilmKindActor, FilmStream().End()),
                              Block("DELT", "literal", kFilmKindActor, FilmStream().End()),
                              Block("ANIM", "missing", kFilmKindActor, FilmStream().End())})),
              nullptr);
    EXPECT_EQ(XActorFirst(), nullptr);
    EXPECT_EQ(XFilmGetList(), nullptr);
    EXPECT_EQ(Counts(), unloaded);
    // Each other kind of object that cannot be made.
    for (const char* type : {"PLTT", "GMID", "VOIC", "RAW "}) {
        EXPECT_EQ(Load(FilmOf(1, {Block(type, "missing", kFilmKindSound, FilmStream().End())})), nullptr) << type;
        EXPECT_EQ(Counts(), unloaded) << type;
    }
}

TEST_F(XFilmTest, AFilmWithoutBlocksHasNoBlockTable) {
    // A film of length 5 with no blocks still loads, with a block table of 0.
    XFilm* film = Load(FilmOf(5, {}));
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(XFilmGetBlockTable(film), 0);
    EXPECT_EQ(film->length, 5);
    XFilmStart(film);
    XFilmStepFrame(film);
    // Start and one step give frame 2 here, the same as in the hook test, so stepping does not
    // rely on any blocks.
    EXPECT_EQ(film->frame, 2);
}

TEST_F(XFilmTest, EveryBlockTypeMakesItsObject) {
    RegisterFilms({});
    XSoundObject* program = XSndObjLoadVoice("chime");
    ASSERT_NE(program, nullptr);
    XFilm* film = Load(FilmOf(1, {Block("VIEW", "view", kFilmKindView, FilmStream().End()),
                                  Block("CUST", "c", kFilmKindActor, FilmStream().End()),
                                  Block("DELT", "gaps", kFilmKindActor, FilmStream().End()),
                                  Block("RAW ", "rawsrc", kFilmKindActor, FilmStream().End()),
                                  Block("ANIM", "frames", kFilmKindActor, FilmStream().End()),
                                  Block("PLTT", "partial", kFilmKindPalette, FilmStream().End()),
                                  Block("GMID", "theme", kFilmKindSound, FilmStream().End()),
                                  Block("VOIC", "chime", kFilmKindSound, FilmStream().End()),
                                  Block("ZZZZ", "what", kFilmKindActor, FilmStream().End())}));
    ASSERT_NE(film, nullptr);
    // A VIEW block makes no object of its own, so its slot stays null.
    EXPECT_EQ(Object(film, 0), nullptr);
    EXPECT_EQ(ActorOf(film, 1)->tag, XACTOR_TAG_CUST);
    EXPECT_EQ(XActorGetDrawFunc(ActorOf(film, 1)), nullptr);
    EXPECT_EQ(ActorOf(film, 2)->tag, XACTOR_TAG_DELT);
    EXPECT_EQ(ActorOf(film, 3)->tag, XACTOR_TAG_RAW);
    EXPECT_EQ(ActorOf(film, 4)->tag, XACTOR_TAG_ANIM);
    // The PLTT block's object is the head of the palette list, which freeing the film must leave
    // empty again.
    EXPECT_EQ(Object(film, 5), XPalGetList());
    const auto* music = static_cast<XSoundObject*>(Object(film, 6));
    EXPECT_EQ(music->type, XSNDOBJ_TYPE_GMID);
    // The voice the program loaded first is shared, not loaded again.
    const auto* voice = static_cast<XSoundObject*>(Object(film, 7));
    EXPECT_EQ(voice->data, program->data);
    EXPECT_EQ(XSndObjOwnsData(voice), 0);
    // An unknown type such as "ZZZZ" leaves a null object but does not refuse the film.
    EXPECT_EQ(Object(film, 8), nullptr);
    XFilmFreeChain(XFilmGetList());
    EXPECT_EQ(XPalGetList(), nullptr);
    EXPECT_EQ(XSndObjGetList(), program);
    // The shared voice's data handle stays valid after the film is freed, because the film never
    // owned it.
    EXPECT_NE(XMemHdlIsValid(program->data), 0);
    // Freed films stop their sounds first.
    EXPECT_NE(std::find(presenttest::SoundLog().begin(), presenttest::SoundLog().end(),
                        presenttest::SoundCall{XSNDOBJ_OP_STOP, voice, 0, 0}),
              presenttest::SoundLog().end());
    XSndObjFree(program);
}

TEST_F(XFilmTest, ObjectsAreFreedByTheirTypeWhateverTheKind) {
    // The kinds are swapped against the types (a palette with actor kind, an image with sound
    // kind); freeing must still release both by their type.
    XFilm* film = Load(FilmOf(1, {Block("PLTT", "partial", kFilmKindActor, FilmStream().End()),
                                  Block("DELT", "runs", kFilmKindSound, FilmStream().End())}));
    ASSERT_NE(film, nullptr);
    XFilmFreeChain(XFilmGetList());
    EXPECT_EQ(XPalGetList(), nullptr);
    EXPECT_EQ(XActorFirst(), nullptr);
    EXPECT_EQ(Counts(), unloaded);
}

// Hook: resets actor blocks to read their user words, drops palette blocks.
int16_t DropPalettes(XFilm* film, XFilmBlock* block) {
    // The hook resets each actor block from its stream so the user words are already set when
    // loading returns. Returning 1 drops the block, and only palette blocks return 1.
    if (block->kind == XFILM_KIND_ACTOR) XFilmResetActor(film, block, XFilmBlockStream(block));
    return block->type == XFILM_TYPE_PLTT ? 1 : 0;
}

TEST_F(XFilmTest, TheBlockHookSeesEachBlockAndCanDropIt) {
    // The palette block is dropped before its object can reach the palette list, while the actor
    // block reads UserA(20) and UserB(1).
    XFilm* film = Load(FilmOf(3, {Block("PLTT", "partial", kFilmKindPalette, FilmStream().Frame(0).Palette().End()),
                                  Block("DELT", "runs", kFilmKindActor, FilmStream().Frame(0).UserA(20).UserB(1).End())}),
                       DropPalettes);
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(XPalGetList(), nullptr);
    EXPECT_EQ(Object(film, 0), nullptr);
    XActor* actor = ActorOf(film, 1);
    EXPECT_EQ((std::pair{actor->userA, actor->userB}), (std::pair<int16_t, int16_t>{20, 1}));
    // Resets and steps skip the dropped block.
    XFilmStart(film);
    XFilmStepFrame(film);
    EXPECT_EQ(film->frame, 2);
}

// The bytes of a film with one block of that kind and stream.
std::vector<uint8_t> OneBlock(uint16_t kind, const std::vector<uint8_t>& stream, const char* type = "VIEW",
                              const char* name = "view") {
    // Every film built here has length 2 and one block, a VIEW named "view" unless type and name
    // are given.
    tools::Film f;
    f.length = 2;
    f.blocks.push_back(tools::FilmBlock{type, name, kind, stream});
    return tools::FilmBytes(f);
}

// The header is the declared size, then the opcode, both little-endian 16-bit, and resize pads
// with zeros or cuts to `bytes`. RawRecord(2, 3, 2) gives only {2, 0}, losing the opcode;
// RawRecord(40, 17, 4) declares 40 bytes but holds 4. The declared size is independent of the real
// length, which is how the malformed cases are built.
std::vector<uint8_t> RawRecord(uint16_t size, uint16_t opcode, size_t bytes) {
    std::vector<uint8_t> r;
    tools::PutU16(r, size);
    tools::PutU16(r, opcode);
    r.resize(bytes, 0);
    return r;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes a little-endian 16-bit value into a copy at offset `at`; at + 1 must lie inside the
// bytes. For example, With(good, 26, 0xFFFE) stores FE at 26 and FF at 27.
std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t at, uint16_t value) {
    bytes[at] = uint8_t(value & 0xFF);
    bytes[at + 1] = uint8_t(value >> 8);
    return bytes;
}

TEST_F(XFilmTest, MalformedFilmsAreRefusedWithNothingLeftBehind) {
    const std::vector<uint8_t> end = FilmStream().End().Bytes();
    // Each case starts from a film that loads, with offset 0 patched for the version, offset 4 for
    // the block count and offset 26 for the stream length.
    const std::vector<uint8_t> good = OneBlock(kFilmKindView, FilmStream().Frame(0).Black().End().Bytes());
    // The stream length field of the first block is at 6 + 20.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"version 3", With(good, 0, 3)},
        {"version 5", With(good, 0, 5)},
        {"header cut short", {4, 0, 2}},
        {"block count below 0", With(good, 4, 0xFFFF)},
        {"two blocks announced, one there", With(good, 4, 2)},
        {"block header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"stream length below 0", With(good, 26, 0xFFFE)},
        {"stream length past the resource", With(good, 26, uint16_t(good.size()))},
        {"empty stream", OneBlock(kFilmKindView, {})},
        {"record of size 0", OneBlock(kFilmKindView, Join({RawRecord(0, 3, 6), end}))},
        {"record of size 2", OneBlock(kFilmKindView, Join({RawRecord(2, 3, 2), end}))},
        {"record past its stream", OneBlock(kFilmKindView, Join({FilmStream().Frame(0).Bytes(), RawRecord(40, 17, 4)}))},
        {"marker without its frame", OneBlock(kFilmKindView, Join({RawRecord(4, 3, 4), end}))},
        {"position of 8 bytes in an actor block",
         OneBlock(kFilmKindActor, Join({FilmStream().Frame(0).Bytes(), RawRecord(8, 4, 8), end}), "DELT", "runs")},
        {"fill of 8 bytes in a view block", OneBlock(kFilmKindView, Join({RawRecord(8, 16, 8), end}))},
        {"pan play of 12 bytes in a sound block",
         OneBlock(kFilmKindSound, Join({RawRecord(12, 28, 12), end}), "VOIC", "chime")},
        {"no end record", OneBlock(kFilmKindView, FilmStream().Frame(0).Black().Bytes())},
        {"an image block without a name", OneBlock(kFilmKindActor, end, "DELT", "")},
        {"a palette block without a name", OneBlock(kFilmKindPalette, end, "PLTT", "")},
        {"end record cut short", OneBlock(kFilmKindView, Join({FilmStream().Frame(0).Bytes(), {4, 0, 2}}))},
    };
    for (const Case& c : cases) {
        // Each case is registered alone under the name "bad".
        RegisterFilms({{"bad", c.bytes}});
        // The snapshot is taken after registering, so only what the refused load itself allocated
        // is compared.
        const presenttest::InUse before = Counts();
        EXPECT_EQ(XFilmLoad("bad", P(Rect(0, 0, 320, 200)), 0, 0, 0), nullptr) << c.name;
        EXPECT_EQ(Counts(), before) << c.name;
        EXPECT_EQ(XActorFirst(), nullptr) << c.name;
    }
    // What the checks let through: an actor command of 4 bytes in a sound
    // block (not run there), bytes after the end record.
    RegisterFilms({{"ok1", OneBlock(kFilmKindSound, Join({RawRecord(4, 4, 4), end}), "VOIC", "chime")},
                   {"ok2", OneBlock(kFilmKindView, Join({end, {1, 2, 3}}))},
                   {"good", good}});
    // These three must load; the films are left in the list for the fixture.
    for (const char* name : {"ok1", "ok2", "good"})
        EXPECT_NE(XFilmLoad(name, P(Rect(0, 0, 320, 200)), 0, 0, 0), nullptr) << name;
}

TEST_F(XFilmTest, TheListIsInDescendingPriorityAndResortsStably) {
    std::vector<XFilm*> films;
    for (int16_t priority : {5, 1, 5, 9}) {
        XFilm* f = XFilmAlloc(0);
        // Setup, not Alloc, puts the film into the list, and its last argument is the priority.
        // Starting from 5, 1, 5, 9 gives the order 9, 5, 5, 1.
        XFilmSetup(f, 0, P(Rect(0, 0, 10, 10)), 0, 0, priority);
        films.push_back(f);
    }
    auto order = [] {
        std::vector<int16_t> out;
        for (XFilm* f = XFilmGetList(); f != nullptr; f = f->next) out.push_back(f->priority);
        return out;
    };
    EXPECT_EQ(order(), (std::vector<int16_t>{9, 5, 5, 1}));
    // An equal priority goes before the films already there.
    EXPECT_EQ(XFilmGetList()->next, films[2]);
    // Setting a priority does not move the film: until the resort, the head is still films[3],
    // even though films[1] is now 7.
    XFilmSetPriority(films[3], 5);
    XFilmSetPriority(films[1], 7);
    EXPECT_EQ(XFilmGetList(), films[3]);
    XFilmResortIfNeeded();
    // The resort is stable: the three films at 5 keep the order they had (3, 2, 0) behind the 7.
    EXPECT_EQ(order(), (std::vector<int16_t>{7, 5, 5, 5}));
    // Equal priorities keep their order: films 3, 2, 0.
    EXPECT_EQ(XFilmGetList()->next, films[3]);
    EXPECT_EQ(XFilmGetList()->next->next, films[2]);
    XFilmRemove(films[0]);
    // Removing unlinks the film and clears its next pointer, which Free then expects.
    EXPECT_EQ(films[0]->next, nullptr);
    XFilmFree(films[0]);
    EXPECT_EQ(order(), (std::vector<int16_t>{7, 5, 5}));
}

TEST_F(XFilmTest, RecordsAndAccessors) {
    // The largest extra area is allowed, and a new film starts with only XFILM_CHANGED set.
    XFilm* f = XFilmAlloc(XFILM_MAX_EXTRA);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(XFilmExtra(f), nullptr);
    EXPECT_EQ(f->flags, XFILM_CHANGED);
    int32_t start = 1, stop = 1;
    XFilmGetTimeline(f, &start, &stop);
    EXPECT_EQ((std::pair{start, stop}), (std::pair{0, -1}));
    // Names are cut to 8 bytes; a shorter name is followed by a zero byte, as the third byte of
    // "Ab" shows.
    XFilmSetName(f, XFILM_TAG, "LongerThanEight");
    EXPECT_EQ(std::string(f->name, 8), "LongerTh");
    XFilmSetName(f, XFILM_TAG, "Ab");
    EXPECT_EQ(std::string(f->name, 3), std::string("Ab\0", 3));
    XFilmSetLoop(f);
    XFilmSetAlwaysRedraw(f);
    XFilmShow(f);
    EXPECT_EQ(f->flags, XFILM_CHANGED | XFILM_LOOP | XFILM_ALWAYS_REDRAW | XFILM_SHOWN);
    XFilmClearChanged(f);
    XFilmHide(f);
    EXPECT_EQ(XFilmIsChanged(f) | XFilmIsShown(f), 0);
    f->extraPointer = XMemPtrAlloc(10);
    f->extraHandle = XMemHdlAlloc(10, XMEM_TYPE_ANY);
    const presenttest::InUse before = Counts();
    // Free also releases extraPointer and extraHandle: one handle goes, and three pointers go, one
    // of them extraPointer.
    XFilmFree(f);
    EXPECT_EQ(Counts().handles, before.handles - 1);
    EXPECT_EQ(Counts().pointers, before.pointers - 3);
}

TEST_F(XFilmTest, Checks) {
    RegisterFilms({});
    // Both an empty name and a null name are refused with XERR_STRING before any load.
    EXPECT_TRUE(EndsWith(XERR_STRING, [this] { XFilmLoad("", P(Rect(0, 0, 1, 1)), 0, 0, 0); }));
    EXPECT_TRUE(EndsWith(XERR_STRING, [this] { XFilmLoadEx(nullptr, P(Rect(0, 0, 1, 1)), 0, 0, 0, nullptr); }));
    EXPECT_TRUE(EndsWith(XERR_POINTER, [] { XFilmLoad("t", nullptr, 0, 0, 0); }));
    EXPECT_TRUE(EndsWith(XERR_BOUNDS, [] { XFilmAlloc(XFILM_MAX_EXTRA + 1); }));
    EXPECT_TRUE(EndsWith(XERR_POINTER, [] { XFilmShow(nullptr); }));
    EXPECT_TRUE(EndsWith(XERR_NOT_IN_LIST, [] {
        // A film from XFilmAlloc alone was never set up into the list, so removing it fails with
        // XERR_NOT_IN_LIST.
        XFilm* f = XFilmAlloc(0);
        XFilmRemove(f);
    }));
}

}  // namespace
