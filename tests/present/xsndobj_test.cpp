// XSNDOBJ with a recording driver: the driver's operations and answers,
// loading from resources, the hold rules of freeing, shared data, the
// search by name, and the objects' life in the view main loop.
#include "lib/present/xsndobj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/platform/xmemhdl.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "tests/present/present_fixture.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/pqd.h"

namespace {

struct Call {
    int16_t operation;
    XSoundObject* object;
    int16_t a, b;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << "{" << c.operation << ", " << static_cast<const void*>(c.object) << ", " << c.a << ", " << c.b
               << "}";
}

std::vector<Call> calls;

// Records every call and answers 100 + the operation.
int32_t RecordingDriver(int16_t operation, XSoundObject* object, int16_t a, int16_t b) {
    calls.push_back({operation, object, a, b});
    return 100 + operation;
}

class XSndObjTest : public presenttest::PresentFixture {
protected:
    void SetUp() override {
        PresentFixture::SetUp();
        calls.clear();
        XSndObjSetDriver(RecordingDriver);
    }
    void RegisterSounds() {
        tools::PqdContainer container;
        tools::PqdAdd(container, "GMID", "theme", tools::DemoThemeSequence());
        tools::PqdAdd(container, "VOIC", "CHIME", tools::DemoChimeVoc());
        Register(container, "SOUNDS.PQD");
    }
    static std::vector<uint8_t> Bytes(XHandle h, uint32_t size) {
        const auto* p = static_cast<const uint8_t*>(XMemHdlLock(h));
        std::vector<uint8_t> bytes(p, p + size);
        XMemHdlUnlock(h);
        return bytes;
    }
};

TEST_F(XSndObjTest, EveryPlaybackCallGoesToTheDriverAndReturnsItsAnswer) {
    XSoundObject* o = XSndObjCreate(0);
    EXPECT_EQ(XSndObjPauseAll(), 101);
    EXPECT_EQ(XSndObjResumeAll(), 102);
    EXPECT_EQ(XSndObjStartMusic(o), 103);
    EXPECT_EQ(XSndObjStartEffect(o), 104);
    EXPECT_EQ(XSndObjStartSpeech(o), 105);
    EXPECT_EQ(XSndObjStop(o), 106);
    EXPECT_EQ(XSndObjSetVolume(o, 90), 107);
    EXPECT_EQ(XSndObjFadeVolume(o, -3, 600), 108);
    EXPECT_EQ(XSndObjSetPan(o, 20), 109);
    EXPECT_EQ(XSndObjFadePan(o, 100, 50), 110);
    const std::vector<Call> expected = {
        {1, nullptr, 0, 0}, {2, nullptr, 0, 0}, {3, o, 0, 0},      {4, o, 0, 0},   {5, o, 0, 0},
        {6, o, 0, 0},       {7, o, 90, 0},      {8, o, -3, 600},   {9, o, 20, 0},  {10, o, 100, 50},
    };
    EXPECT_EQ(calls, expected);

    // Without a driver nothing is called and every call answers 0.
    XSndObjSetDriver(nullptr);
    calls.clear();
    EXPECT_EQ(XSndObjStartEffect(o), 0);
    EXPECT_EQ(XSndObjFadePan(o, 1, 2), 0);
    EXPECT_EQ(XSndObjPauseAll(), 0);
    EXPECT_TRUE(calls.empty());
    XSndObjFree(o);

    // Extra bytes: at most 213 beside the record, zero-filled.
    EXPECT_EQ(XSndObjCreate(214), nullptr);
    EXPECT_EQ(XSndObjGetList(), nullptr);
    XSoundObject* big = XSndObjCreate(213);
    ASSERT_NE(big, nullptr);
    const auto* extra = static_cast<const uint8_t*>(XSndObjExtra(big));
    for (int i = 0; i < 213; ++i) ASSERT_EQ(extra[i], 0) << i;
    // A free without stop still stops the object when a driver is there.
    XSndObjSetDriver(RecordingDriver);
    XSndObjFreeEx(big, 0);
    EXPECT_EQ(calls, (std::vector<Call>{{6, big, 0, 0}}));
}

TEST_F(XSndObjTest, LoadingKeepsTheResourcesBytesAndAMissingOneGivesNone) {
    RegisterSounds();
    XSoundObject* music = XSndObjLoadMusic("theme");
    XSoundObject* voice = XSndObjLoadVoice("CHIME");  // stored in lower case
    ASSERT_NE(music, nullptr);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(XSndObjGetList(), voice);  // newest first
    EXPECT_EQ(voice->next, music);
    struct Row {
        XSoundObject* object;
        uint32_t type;
        const char* name;
        uint8_t kind;
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {{music, XSNDOBJ_TYPE_GMID, "theme", 1, tools::DemoThemeSequence()},
                        {voice, XSNDOBJ_TYPE_VOIC, "chime", 2, tools::DemoChimeVoc()}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.object->type, row.type) << row.name;
        EXPECT_EQ(std::string(row.object->name, strnlen(row.object->name, 8)), row.name);
        EXPECT_EQ(row.object->kind, row.kind) << row.name;
        EXPECT_EQ(XSndObjOwnsData(row.object), XSNDOBJ_OWNS_DATA) << row.name;
        EXPECT_EQ(row.object->dataSize, row.bytes.size()) << row.name;
        EXPECT_EQ(Bytes(row.object->data, row.object->dataSize), row.bytes) << row.name;
        EXPECT_EQ(row.object->flags & ~XSNDOBJ_OWNS_DATA, 0) << row.name;
    }

    const uint16_t blocks = LiveBlocks();
    const int16_t handles = XMemHandleCount;
    EXPECT_EQ(XSndObjLoadVoice("theme"), nullptr) << "a music resource is no voice";
    EXPECT_EQ(XSndObjLoadMusic("missing"), nullptr);
    EXPECT_EQ(XSndObjLoadVoice("chime"), nullptr) << "resource names are matched as they are";
    EXPECT_EQ(LiveBlocks(), blocks);
    EXPECT_EQ(XMemHandleCount, handles);

    // Found by type and by name without case.
    EXPECT_EQ(XSndObjFind("CHIME", XSNDOBJ_TYPE_VOIC), voice);
    EXPECT_EQ(XSndObjFind("chime", XSNDOBJ_TYPE_GMID), nullptr);
    EXPECT_EQ(XSndObjFind("chim", XSNDOBJ_TYPE_VOIC), nullptr);
    EXPECT_EQ(XSndObjFind("ThEmE", XSNDOBJ_TYPE_GMID), music);

    // Freed: stopped first, the data with them.
    calls.clear();
    XSndObjFreeChain(XSndObjGetList());
    EXPECT_EQ(calls, (std::vector<Call>{{6, voice, 0, 0}, {6, music, 0, 0}}));
    EXPECT_EQ(XSndObjGetList(), nullptr);
    EXPECT_EQ(XMemHandleCount, handles - 2);
}

TEST_F(XSndObjTest, HeldObjectsSurviveFreesAsTheirHoldSays) {
    static int updates = 0;
    updates = 0;
    const auto count = [](XSoundObject*, int32_t) { ++updates; };

    // Held once: the first free clears the hold, the second frees.
    XSoundObject* once = XSndObjCreate(0);
    XSndObjSetHold(once);
    XSndObjFree(once);
    EXPECT_EQ(XSndObjGetList(), once);
    EXPECT_EQ(XSndObjIsHeld(once), 0);
    EXPECT_TRUE(calls.empty());
    XSndObjFree(once);
    EXPECT_EQ(XSndObjGetList(), nullptr);
    EXPECT_EQ(calls, (std::vector<Call>{{6, once, 0, 0}}));

    // Held by the program: every free is refused; without keep update it
    // loses its update callback, with it the callback keeps running.
    XSoundObject* plain = XSndObjCreate(0);
    XSoundObject* keeps = XSndObjCreate(0);
    for (XSoundObject* o : {plain, keeps}) {
        XSndObjSetGameHold(o);
        XSndObjSetUpdate(o, count);
    }
    XSndObjSetKeepUpdate(keeps);
    XSndObjFree(plain);
    XSndObjFree(keeps);
    XSndObjFreeChain(XSndObjGetList());
    EXPECT_EQ(XSndObjGetUpdate(plain), nullptr);
    EXPECT_NE(XSndObjGetUpdate(keeps), nullptr);
    XSndObjUpdateAll(0);
    XSndObjUpdateAll(1);
    EXPECT_EQ(updates, 2);
    for (XSoundObject* o : {plain, keeps}) {
        XSndObjClearGameHold(o);
        XSndObjFree(o);
    }
    EXPECT_EQ(XSndObjGetList(), nullptr);

    // Marked objects go at the next XSndObjFreeMarked, the others stay;
    // none is ignored.
    XSoundObject* stays = XSndObjCreate(0);
    XSoundObject* goes = XSndObjCreate(0);
    XSndObjMarkForFree(goes);
    XSndObjMarkForFree(nullptr);
    XSndObjFreeMarked(XSndObjGetList());
    EXPECT_EQ(XSndObjGetList(), stays);
    EXPECT_EQ(stays->next, nullptr);
    XSndObjFree(stays);
}

TEST_F(XSndObjTest, SharedDataIsFreedOnceWhenItsLastUserGoes) {
    RegisterSounds();
    const int16_t handles = XMemHandleCount;
    XSoundObject* source = XSndObjLoadVoice("CHIME");
    ASSERT_NE(source, nullptr);
    const XHandle data = source->data;

    // Sharing onto an object with data of its own frees that data first
    // (the object is stopped before).
    XSoundObject* clone = XSndObjLoadMusic("theme");
    ASSERT_NE(clone, nullptr);
    calls.clear();
    XSndObjShareData(clone, source);
    EXPECT_EQ(calls, (std::vector<Call>{{6, clone, 0, 0}}));
    EXPECT_EQ(XMemHandleCount, handles + 1);
    EXPECT_EQ(clone->data, data);
    EXPECT_EQ(clone->dataSize, source->dataSize);
    EXPECT_EQ(clone->kind, 2);
    EXPECT_EQ(clone->type, XSNDOBJ_TYPE_VOIC);
    EXPECT_EQ(XSndObjOwnsData(clone), 0);
    EXPECT_EQ(XSndObjOwnsData(source), XSNDOBJ_OWNS_DATA);

    // The clone freed: the source's data stays.
    XSndObjFree(clone);
    EXPECT_EQ(XMemHandleCount, handles + 1);
    EXPECT_EQ(Bytes(data, source->dataSize), tools::DemoChimeVoc());

    // The owner freed before its clone: the clone keeps playing its data,
    // which goes with the clone.
    XSoundObject* late = XSndObjCreate(0);
    XSndObjShareData(late, source);
    XSndObjFree(source);
    EXPECT_EQ(XMemHandleCount, handles + 1);
    EXPECT_EQ(late->data, data);
    EXPECT_EQ(Bytes(late->data, late->dataSize), tools::DemoChimeVoc());
    XSndObjFree(late);
    EXPECT_EQ(XMemHandleCount, handles);
}

TEST_F(XSndObjTest, TheViewLoopUpdatesFreesMarkedAndAtTheEndStopsAndFreesTheUnheld) {
    static std::vector<int32_t> frames;
    frames.clear();
    XSoundObject* cue = XSndObjCreate(0);  // the program's long-lived object
    XSndObjSetGameHold(cue);
    XSndObjSetKeepUpdate(cue);
    XSndObjSetUpdate(cue, [](XSoundObject*, int32_t frame) {
        frames.push_back(frame);
        if (frame == 3) XLibSetResult(0);
    });
    XSoundObject* effect = XSndObjCreate(8);
    XSoundObject* once = XSndObjCreate(0);
    XSndObjSetHold(once);
    XSoundObject* marked = XSndObjCreate(0);
    XSndObjSetUpdate(marked, [](XSoundObject* self, int32_t frame) {
        if (frame == 1) XSndObjMarkForFree(self);
    });
    XSndObjStartEffect(effect);
    calls.clear();

    EXPECT_EQ(XViewAddRun(), 0);
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3}));
    // Frame 1's tick freed the marked object; the teardown stopped and
    // freed the effect, and the held-once object lost its hold only.
    EXPECT_EQ(calls, (std::vector<Call>{{6, marked, 0, 0}, {6, effect, 0, 0}}));
    EXPECT_EQ(XSndObjGetList(), once);
    EXPECT_EQ(once->next, cue);
    EXPECT_EQ(cue->next, nullptr);
    EXPECT_EQ(XSndObjIsHeld(once), 0);
    EXPECT_NE(XSndObjGetUpdate(cue), nullptr);
    XSndObjFree(once);
    XSndObjClearGameHold(cue);
    XSndObjFree(cue);
}

}  // namespace
