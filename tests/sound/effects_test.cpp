// Flight effects and speech against an engine that records and keeps which
// sounds play: volume and pan from positions and the camera, priorities,
// tones, fly-bys, the speech queue, callsigns, the radio messages' clips
// under seeded draws, and radio messages that draw and answer alike whatever
// the sound conditions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/flight/options.h"
#include "game/render/camera.h"
#include "game/render/random.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"
#include "game/sound/kalix.h"
#include "game/sound/sndstore.h"
#include "tests/sound/fakeengine.h"
#include "tests/support/programstate.h"
#include "tools/lib/qen.h"

namespace {

using soundtest::FakeEngine;

constexpr uint16_t kPlayer = 0;

class FlightEffectsTest : public ProgramStateTest {
public:
    void SetUp() override {
        ProgramStateTest::SetUp();
        FakeEngine::Install();
        // Every slot "loaded" (the effects look only at whether one is).
        for (XHandle& h : SoundSlots) h = 1;
        FlightSoundBanksLoaded = 1;
        // Puts 32768 on the diagonal (indices 0, 4 and 8) and zeros elsewhere: the unturned camera
        // that the position rows assume and the quarter-turn case later replaces.
        for (int i = 0; i < 9; ++i) CameraMatrix[i] = i % 4 == 0 ? 32768 : 0;
        ViewCameraPosition = {0, 0, 0};
        // Four groups are both loaded and declared so that group 3, whose name the callsign rows
        // overwrite, can be looked up; group 0 "ALPHA" is the player's group and gives the
        // player's callsign clips {53, 58} used by the radio tests.
        Mission.loadedGroups = 4;
        Mission.header.groupCount = 4;
        tools::QenSetText(Mission.groups[0].name, "ALPHA");
        tools::QenSetText(Mission.groups[1].name, "gamma2");
        tools::QenSetText(Mission.groups[2].name, "RAIDERS");
        tools::QenSetText(Mission.groups[3].name, "beta 1");
        // The player is slot 0, a live craft of type 4 at the origin, which is also where the
        // camera sits, so distances to other craft are their coordinates.
        PlayerRefs.slotIndex = kPlayer;
        Craft(kPlayer, 4, 0, {0, 0, 0});
    }
    // Unhooks the fake entry so no later test reaches the recording engine left over from this
    // one.
    void TearDown() override { KxSetEntry(nullptr); }

    // A live craft of `type` in group g at a position (also its previous).
    static void Craft(uint16_t slot, uint8_t type, uint8_t group, WorldVec at, uint8_t iff = 1) {
        // The craft is moving, powered and alive (speed 100, status 0, primaryWorking 1); the
        // fly-by test clears each of these in turn to show that it blocks the fly-by.
        ObjectSlot& o = ObjectTable[slot];
        o.objectType = type;
        o.status = 0;
        o.slotClass = 1;
        o.flightGroup = group;
        o.iff = iff;
        o.position = at;
        o.previous = at;
        // 0xFFFF leaves the craft unowned; the priority test sets ownerSlot to the player to turn
        // a copied craft into the player's own shot.
        o.ownerSlot = 0xFFFF;
        o.speed = 100;
        CraftStates[slot].status = 0;
        CraftStates[slot].primaryWorking = 1;
    }

    // The clips said or waiting, in order.
    static std::vector<int> Spoken() {
        std::vector<int> clips;
        // SpeakingClip 0 is read as nothing being spoken, so a clip number 0 could not show up
        // here.
        if (SpeakingClip != 0) clips.push_back(SpeakingClip);
        for (int i = 0; i < SpeechQueueLength; ++i) clips.push_back(SpeechQueue[i]);
        return clips;
    }
    // Empties the playing set and the speech state but keeps FakeEngine::calls, so Starts() after
    // Silence() still lists earlier starts.
    static void Silence() {
        FakeEngine::playing.clear();
        SpeakingClip = 0;
        SpeechQueueLength = 0;
    }
    // The START_SOUND calls in order; the tests read args[0] as the sound started.
    static std::vector<FakeEngine::Call> Starts() { return FakeEngine::Of(pc::KX_OP_START_SOUND); }
};

TEST_F(FlightEffectsTest, PositionsAndTheCameraGiveVolumeAndPan) {
    // A volume of -2 means only pan and priority are checked: the check at the volume step runs
    // only for volume >= 0.
    struct Row {
        const char* what;
        WorldVec at;
        uint8_t effect;
        int volume;  // -1: silent, nothing started
        int pan;
    };
    // Effect 18: range 49152, base 127; effect 37: range 8192, base 64.
    const Row rows[] = {
        {"just ahead of the camera", {0, 100, 0}, 18, 127, 64},
        {"ahead at the range", {0, 49152, 0}, 18, 31, 64},
        {"ahead at twice the range", {0, 98304, 0}, 18, 15, 64},
        {"ahead at four times the range", {0, 196608, 0}, 18, -1, 0},
        {"half the range ahead", {0, 4096, 0}, 37, 16 + (4096 * 48) / (8192 - 256), 64},
        {"45 degrees right", {3000, 3000, 0}, 37, -2, 127},
        {"45 degrees left", {-3000, 3000, 0}, 37, -2, 0},
        {"directly behind: half the volume", {0, -4096, 0}, 37, (16 + (4096 * 48) / (8192 - 256)) / 2, 64},
        {"100,000 units to the right", {100000, 0, 0}, 18, 15, 127},
        {"100,000 units to the left", {-100000, 0, 0}, 18, 15, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeEngine::Reset();
        Craft(5, 2, 2, row.at, 0);
        // PlayObjectSound answers 1 even for the four-times-range row, where the sound is too far
        // to start at all.
        EXPECT_EQ(PlayObjectSound(row.effect, 5), 1);
        if (row.volume == -1) {
            EXPECT_TRUE(Starts().empty());
            continue;
        }
        ASSERT_EQ(Starts().size(), 1u);
        if (row.volume >= 0) {
            EXPECT_EQ(FakeEngine::Param(row.effect, pc::KX_PARAM_VOLUME), row.volume);
        }
        EXPECT_EQ(FakeEngine::Param(row.effect, pc::KX_PARAM_PAN), row.pan);
        // Priority is expected to be the volume capped at 125, e.g. 127 at 100 units ahead gives
        // 125, and 40 at half of effect 37's range (16 + 196608 / 7936 = 16 + 24) gives 40.
        EXPECT_EQ(FakeEngine::Param(row.effect, pc::KX_PARAM_PRIORITY),
                  std::min<intptr_t>(FakeEngine::Param(row.effect, pc::KX_PARAM_VOLUME), 125));
    }
    // The camera turned a quarter (looking along x): what was to the right
    // is ahead.
    for (int i = 0; i < 9; ++i) CameraMatrix[i] = 0;
    // The 3x3 matrix now takes depth from x and the across component from -y, so a craft at x =
    // 3000 lies straight ahead and is centred at pan 64 instead of the full right of 127.
    CameraMatrix[2] = 32768;   // depth from x
    CameraMatrix[6] = -32768;  // across from y
    CameraMatrix[4] = 32768;
    FakeEngine::Reset();
    Craft(5, 2, 2, {3000, 0, 0}, 0);
    PlayObjectSound(37, 5);
    EXPECT_EQ(FakeEngine::Param(37, pc::KX_PARAM_PAN), 64);
}

TEST_F(FlightEffectsTest, LouderAndTheirOwnSoundsKeepTheirSlot) {
    // Craft 5 at 2000 units ahead is nearer, and so louder, than craft 6 at 7000.
    Craft(5, 2, 2, {0, 2000, 0}, 0);
    Craft(6, 2, 2, {0, 7000, 0}, 0);
    ASSERT_EQ(PlayObjectSound(5, 5), 1);
    const intptr_t near = FakeEngine::Param(5, pc::KX_PARAM_VOLUME);
    // A farther shot of the same effect does not cut the louder one off.
    EXPECT_EQ(PlayObjectSound(5, 6), 0);
    EXPECT_EQ(FakeEngine::Param(5, pc::KX_PARAM_VOLUME), near);
    EXPECT_TRUE(FakeEngine::Of(pc::KX_OP_STOP_SOUND).empty());
    // A nearer one (or an equal one) replaces it.
    EXPECT_EQ(PlayObjectSound(5, 5), 1);
    // Exactly one stop: the old copy of effect 5 is stopped before the same-distance request
    // starts again.
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_STOP_SOUND).size(), 1u);

    // The player's own craft, its shots and unplaced sounds: 126.
    ObjectTable[7] = ObjectTable[6];
    ObjectTable[7].ownerSlot = kPlayer;
    // NoObject is the unplaced case; all three get priority 126, above the 125 cap of placed
    // sounds.
    for (uint16_t id : {kPlayer, uint16_t(7), NoObject}) {
        FakeEngine::Reset();
        EXPECT_EQ(PlayObjectSound(9, id), 1) << id;
        EXPECT_EQ(FakeEngine::Param(9, pc::KX_PARAM_PRIORITY), 126) << id;
    }
    // Read after the loop, so these are the unplaced sound's values: centre pan and volume 80.
    EXPECT_EQ(FakeEngine::Param(9, pc::KX_PARAM_PAN), 64);
    EXPECT_EQ(FakeEngine::Param(9, pc::KX_PARAM_VOLUME), 80);

    // Fly-by effects are never restarted while they play.
    FakeEngine::Reset();
    EXPECT_EQ(PlayObjectSound(44, 5), 1);
    // Effect 44 is still in the fake's playing set, so even the player's 126 priority does not
    // restart it.
    EXPECT_EQ(PlayObjectSound(44, kPlayer), 0);

    // Nothing plays: effects off (switch or option), an empty slot, a slot
    // past 127, an id that names nothing.
    const std::vector<std::function<void()>> off = {
        [] { FlightEffectsOn = 0; }, [] { EffectsOption = 0; }, [] { SoundSlots[12] = 0; }, [] {}};
    // Each case first restores both switches and slot 12, then breaks one thing; the fourth breaks
    // nothing and asks for effect 200, past 127, instead.
    for (size_t i = 0; i < off.size(); ++i) {
        FakeEngine::Reset();
        FlightEffectsOn = 1;
        EffectsOption = 1;
        SoundSlots[12] = 1;
        off[i]();
        const int16_t played = i < 3 ? PlayObjectSound(12, 5) : PlayObjectSound(200, 5);
        EXPECT_EQ(played, 0) << i;
        EXPECT_TRUE(Starts().empty()) << i;
    }
    FlightEffectsOn = 1;
    // Id 60000 names no object, so nothing is played.
    EXPECT_EQ(PlayObjectSound(12, 60000), 0);

    // Weapons by the shot's object type.
    const std::pair<uint8_t, int> weapons[] = {{137, 4}, {147, 14}, {148, 10}, {149, 11}, {150, 15},
                                               {151, 16}, {152, 17}, {154, 17}, {136, 0},  {155, 0}};
    // Types 152 and 154 share effect 17, and 136 and 155 start nothing.
    for (auto [type, effect] : weapons) {
        FakeEngine::Reset();
        Craft(8, type, 2, {0, 100, 0}, 0);
        PlayWeaponSound(8);
        if (effect == 0) {
            EXPECT_TRUE(Starts().empty()) << int(type);
        } else {
            ASSERT_EQ(Starts().size(), 1u) << int(type);
            EXPECT_EQ(Starts()[0].args[0], effect) << int(type);
        }
    }
}

TEST_F(FlightEffectsTest, WarningAndLockTonesFollowTheirStates) {
    // set is SetWarningTone or SetLockTone; playingBefore seeds the fake's playing set without a
    // START_SOUND call, so Starts() holds only what the tone function itself did.
    struct Row {
        int16_t (*set)(uint8_t);
        uint8_t state;
        uint16_t beamTarget;
        std::vector<intptr_t> playingBefore, playingAfter;
    };
    // Warning states 2 and 9 give tone 35 and 3 gives 36, each swapping out the other; 1 and 0
    // silence both. Lock state 1 gives 37 with no beam target and 38 with one, and lock 0 stops
    // both.
    const Row rows[] = {
        {SetWarningTone, 2, 0, {}, {35}},       {SetWarningTone, 3, 0, {35}, {36}},
        {SetWarningTone, 9, 0, {36}, {35}},     {SetWarningTone, 1, 0, {36}, {}},
        {SetWarningTone, 0, 0, {35}, {}},       {SetWarningTone, 3, 0, {36}, {36}},
        {SetLockTone, 1, NoObject, {}, {37}},   {SetLockTone, 1, 5, {37}, {38}},
        {SetLockTone, 1, 5, {38}, {38}},        {SetLockTone, 0, 5, {37, 38}, {}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        FakeEngine::Reset();
        FakeEngine::playing = {row.playingBefore.begin(), row.playingBefore.end()};
        BeamTarget = row.beamTarget;
        EXPECT_EQ(row.set(row.state), 1) << i;
        // The playing set after the call must equal playingAfter exactly, so a stale tone left on
        // would fail the row.
        EXPECT_EQ(FakeEngine::playing, std::set<intptr_t>(row.playingAfter.begin(), row.playingAfter.end())) << i;
        // A tone already playing is not started again.
        for (const FakeEngine::Call& c : Starts())
            EXPECT_EQ(std::count(row.playingBefore.begin(), row.playingBefore.end(), c.args[0]), 0) << i;
    }
    // With effects off, both setters answer 0 and make no engine call, not even a stop.
    EffectsOption = 0;
    FakeEngine::Reset();
    EXPECT_EQ(SetWarningTone(2), 0);
    EXPECT_EQ(SetLockTone(1), 0);
    EXPECT_TRUE(FakeEngine::calls.empty());
}

TEST_F(FlightEffectsTest, AFlybyPlaysWhenACraftHasJustComeNear) {
    // The fly-by distance is type 2's radius plus 1024; the player sits at the origin, so a
    // craft's y coordinate is its distance.
    const int32_t near = GetObjectType(2)->radius + 1024;
    struct Row {
        const char* what;
        int32_t before, now;
        uint8_t type;
        bool plays;
    };
    // It plays only on crossing: from exactly near to near - 1 it plays, from near + 10 to exactly
    // near it does not, and a craft already inside stays quiet; type 10 has no fly-by.
    const Row rows[] = {
        {"comes within", near, near - 1, 2, true},         {"stays out", near + 10, near, 2, false},
        {"was already near", near - 1, near - 20, 2, false}, {"no fly-by for its type", near, 0, 10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeEngine::Reset();
        Craft(3, row.type, 2, {0, row.now, 0}, 0);
        ObjectTable[3].previous = {0, row.before, 0};
        PlayFlybySounds();
        EXPECT_EQ(Starts().size(), row.plays ? 1u : 0u);
        if (row.plays) {
            // The fly-by is always effect 45 in these rows.
            EXPECT_EQ(Starts()[0].args[0], 45);
        }
    }
    // Not for a stopped, unpowered or dying craft.
    for (int what = 0; what < 3; ++what) {
        FakeEngine::Reset();
        Craft(3, 2, 2, {0, near - 1, 0}, 0);
        ObjectTable[3].previous = {0, near, 0};
        if (what == 0) ObjectTable[3].speed = 0;
        if (what == 1) CraftStates[3].primaryWorking = 0;
        if (what == 2) CraftStates[3].status = 3;
        PlayFlybySounds();
        EXPECT_TRUE(Starts().empty()) << what;
    }
}

TEST_F(FlightEffectsTest, SpeechSpeaksOneClipAtATimeAndDropsThe33rdWaiting) {
    // With nothing speaking, clip 70 starts at once with volume 127 and centred pan rather than
    // being queued.
    EXPECT_EQ(PlaySpeechClip(70), 1);
    EXPECT_EQ(SpeakingClip, 70);
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(Starts()[0].args, (std::vector<intptr_t>{70, 127}));
    EXPECT_EQ(FakeEngine::Param(70, pc::KX_PARAM_PAN), 64);
    // 71 + i % 30 queues clips 71 to 100 and then 71 and 72, filling all 32 waiting places.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(PlaySpeechClip(uint16_t(71 + i % 30)), 1) << i;
    }
    // The 33rd waiting clip is refused with 0 and the queue keeps its 32.
    EXPECT_EQ(PlaySpeechClip(60), 0);
    EXPECT_EQ(SpeechQueueLength, 32);

    // The queue moves on only when the clip has ended.
    ServiceSpeechQueue();
    EXPECT_EQ(SpeechQueueLength, 32);
    FakeEngine::playing.clear();
    // Once 70 has ended, the front clip 71 is spoken and the rest shift up, putting 72 first.
    ServiceSpeechQueue();
    EXPECT_EQ(SpeakingClip, 71);
    EXPECT_EQ(SpeechQueueLength, 31);
    EXPECT_EQ(SpeechQueue[0], 72);

    // A clip whose slot emptied meanwhile is taken out but not spoken.
    FakeEngine::playing.clear();
    SoundSlots[72] = 0;
    FakeEngine::calls.clear();
    ServiceSpeechQueue();
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(SpeechQueueLength, 30);

    // Off: switch, option, empty slot, a clip past 127.
    Silence();
    SoundSlots[72] = 1;
    FlightSpeechOn = 0;
    EXPECT_EQ(PlaySpeechClip(70), 0);
    FlightSpeechOn = 1;
    SpeechOption = 0;
    EXPECT_EQ(PlaySpeechClip(70), 0);
    SpeechOption = 1;
    SoundSlots[70] = 0;
    EXPECT_EQ(PlaySpeechClip(70), 0);
    // Clip 300 is past 127, and none of these four calls adds anything to speech.
    EXPECT_EQ(PlaySpeechClip(300), 0);
    EXPECT_TRUE(Spoken().empty());
}

TEST_F(FlightEffectsTest, CallsignsComeFromTheGroupName) {
    struct Row {
        const char* group;
        uint8_t numberInGroup;
        uint16_t clip;
        std::vector<int> clips;  // empty: nothing said, 0 answered
    };
    // From the rows: ALPHA, BETA, GAMMA and DELTA in any case give 53 to 56, and a trailing 1 or
    // 2, or otherwise numberInGroup 0 or 1, gives 58 or 59; DELTA3, MU, BETAX, "BETA " and RAIDERS
    // say nothing. Clip 70 goes first, and clip 52 gives 51, 52, 54.
    const Row rows[] = {
        {"gamma2", 0, 0, {55, 59}},       {"GAMMA 1", 1, 0, {55, 58}},     {"DELTA3", 0, 0, {}},
        {"ALPHA", 1, 0, {53, 59}},        {"Beta", 0, 0, {54, 58}},        {"MU", 2, 0, {}},
        {"BETAX", 0, 0, {}},              {"RAIDERS", 0, 0, {}},           {"BETA ", 0, 0, {}},
        {"beta 2", 0, 70, {70, 54, 59}},  {"beta 2", 0, 52, {51, 52, 54}}, {"delta", 0, 0, {56, 58}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.group) + " " + std::to_string(row.clip));
        Silence();
        tools::QenSetText(Mission.groups[3].name, row.group);
        Craft(9, 2, 3, {0, 100, 0}, 0);
        CraftStates[9].numberInGroup = row.numberInGroup;
        const uint16_t before = RandomState;
        EXPECT_EQ(SpeakCraftCallsign(9, row.clip), row.clips.empty() ? 0 : 1);
        EXPECT_EQ(Spoken(), row.clips);
        // The generator is untouched in every row, so these callsigns make no random draw.
        EXPECT_EQ(RandomState, before) << "no draw without clip 51";
    }
    // Only live craft slots.
    Silence();
    // Slot 40 was never made a craft; slot 9 with status 1 is no longer live.
    EXPECT_EQ(SpeakCraftCallsign(40, 0), 0);
    ObjectTable[9].status = 1;
    EXPECT_EQ(SpeakCraftCallsign(9, 0), 0);
    EXPECT_TRUE(Spoken().empty());
}

// The clips of the radio messages follow the draws of the generator.
TEST_F(FlightEffectsTest, RadioMessagesSayTheirClipsByTheDraws) {
    tools::QenSetText(Mission.groups[3].name, "beta 2");
    // Craft 9 is in group 3, "beta 2", with iff 2.
    Craft(9, 2, 3, {0, 100, 0}, 2);
    const std::vector<int> player = {53, 58};  // ALPHA one
    // Splits a 16-bit draw at 0x5555 and 0xAAAA into three near-equal choices.
    const auto thirds = [](uint16_t r, int a, int b, int c) { return r < 0x5555 ? a : r < 0xAAAA ? b : c; };
    const auto plus = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    for (uint16_t seed : {uint16_t(1), uint16_t(0x2357), uint16_t(0x8001), uint16_t(0xBEEF), uint16_t(0x4000)}) {
        SCOPED_TRACE(seed);
        // Kill: two thirds choices, then the player's callsign three times in four.
        Silence();
        RandomState = seed;
        // The draws are made first to predict the clips, then the seed is put back so the message
        // makes the very same draws.
        const uint16_t k1 = GetRandom(), k2 = GetRandom(), k3 = GetRandom();
        std::vector<int> kill = {thirds(k1, 76, 77, 78), thirds(k2, 79, 80, 81)};
        // The player's callsign follows only when the third draw is above 0x4000, three values in
        // four.
        if (k3 > 0x4000) kill = plus(kill, player);
        RandomState = seed;
        EXPECT_EQ(SpeakKillMessage(), 1);
        EXPECT_EQ(Spoken(), kill);

        // A pair with 63: three ways.
        Silence();
        RandomState = seed;
        const uint16_t p = GetRandom();
        // A draw below 0x5555 puts 60 before the pair, one below 0xAAAA puts 61, and any higher
        // draw puts 63 after it.
        const std::vector<int> pair = p < 0x5555 ? std::vector<int>{60, 90, 62}
                                      : p < 0xAAAA ? std::vector<int>{61, 90, 62}
                                                   : std::vector<int>{90, 62, 63};
        RandomState = seed;
        EXPECT_EQ(SpeakClipPair(90, 63), 1);
        EXPECT_EQ(Spoken(), pair);

        // A goal.
        Silence();
        RandomState = seed;
        std::vector<int> goal;
        const uint16_t g1 = GetRandom();
        // A goal message may open with a kill-style phrase and the player's callsign, always has
        // the goal clip, may add 93, always has 95 and may end with 96; this is four draws, or
        // three when the first is 0x4000 or less.
        if (g1 > 0x4000) {
            const uint16_t g2 = GetRandom();
            goal = plus({thirds(g2, 76, 77, 78), 79}, player);
        }
        goal.push_back(91);
        const uint16_t g3 = GetRandom();
        if (g3 > 0x4000) goal.push_back(93);
        goal.push_back(95);
        const uint16_t g4 = GetRandom();
        if (g4 < 0x4000) goal.push_back(96);
        RandomState = seed;
        EXPECT_EQ(SpeakGoalMessage(91), 1);
        EXPECT_EQ(Spoken(), goal);
    }
    // A pair without 63, and situation 118's half each way.
    Silence();
    // Without 63 the pair is just 64, 62, 65 in every case.
    EXPECT_EQ(SpeakClipPair(64, 65), 1);
    EXPECT_EQ(Spoken(), (std::vector<int>{64, 62, 65}));
    // r >= 0xE000: clip 99, then the situation's clip.
    const struct {
        uint16_t situation;
        int clip;
    } situations[] = {{112, 73}, {113, 74}, {115, 71}, {116, 72}, {117, 69}, {114, 0}};
    for (auto s : situations) {
        Silence();
        RandomState = 0xE123;
        EXPECT_EQ(SpeakSituationMessage(9, s.situation, 0), 1);
        std::vector<int> want = {99};
        // Situation 114 adds nothing after clip 99.
        if (s.clip != 0) want.push_back(s.clip);
        EXPECT_EQ(Spoken(), want) << s.situation;
    }
}

TEST_F(FlightEffectsTest, CriticalHitsAreReportedForCraftTheMissionNeeds) {
    // The group's primary goal is still unset, so the first request is not critical and answers 0.
    Craft(9, 2, 3, {0, 100, 0}, 2);
    const std::vector<int> player = {53, 58};
    // Not critical: nothing.
    EXPECT_EQ(SpeakCriticalHitMessage(9, 88), 0);
    EXPECT_TRUE(Spoken().empty());
    // By its group's goal (7, 9 or 12), as a craft or as a station.
    for (uint8_t condition : {7, 9, 12}) {
        Silence();
        Mission.groups[3].primaryGoal.condition = condition;
        // Slot class 5 makes the craft a station, which gives clip 87 instead of 86 after the
        // player's callsign and 85.
        ObjectTable[9].slotClass = condition == 12 ? 5 : 1;
        EXPECT_EQ(SpeakCriticalHitMessage(9, 88), 1);
        std::vector<int> want = player;
        want.insert(want.end(), {85, condition == 12 ? 87 : 86, 88});
        EXPECT_EQ(Spoken(), want) << int(condition);
    }
    // By the first goal record's trigger that selects it.
    Mission.groups[3].primaryGoal.condition = 2;
    Mission.loadedGoals = 1;
    // With 3, craft 9's group, in the trigger the message is said; with 2 in its place it is not.
    Mission.goals[0].triggers[1] = tools::QenTrigger(9, 1, 3);
    Silence();
    EXPECT_EQ(SpeakCriticalHitMessage(9, 88), 1);
    Mission.goals[0].triggers[1] = tools::QenTrigger(9, 1, 2);
    EXPECT_EQ(SpeakCriticalHitMessage(9, 88), 0);
    // Once the primary goals are complete: never.
    Mission.groups[3].primaryGoal.condition = 7;
    // Condition 7 would select the craft again, but with GoalLevelStates[0] set the answer stays
    // 0.
    GoalLevelStates[0] = 1;
    EXPECT_EQ(SpeakCriticalHitMessage(9, 88), 0);
}

// Whatever is heard, the radio messages draw alike and answer alike.
TEST_F(FlightEffectsTest, RadioMessagesDrawAndAnswerAlikeUnderEverySoundCondition) {
    tools::QenSetText(Mission.groups[3].name, "beta 2");
    Craft(9, 2, 3, {0, 100, 0}, 1);
    Mission.groups[3].primaryGoal.condition = 7;
    // Each condition switches off or fills up one part of the sound path; "no engine" removes the
    // entry so no engine call is made at all.
    const std::vector<std::pair<const char*, std::function<void()>>> conditions = {
        {"all on", [] {}},
        {"speech switch off", [] { FlightSpeechOn = 0; }},
        {"speech option off", [] { SpeechOption = 0; }},
        {"effects off", [] { FlightEffectsOn = 0; }},
        {"no clips loaded", [] { for (XHandle& h : SoundSlots) h = 0; }},
        {"no banks", [] { FlightSoundBanksLoaded = 0; }},
        {"no engine", [] { KxSetEntry(nullptr); }},
        {"speech busy, queue full", [] {
             // One clip speaking and 32 waiting, so every clip the messages add is refused.
             PlaySpeechClip(70);
             for (int i = 0; i < 32; ++i) PlaySpeechClip(71);
         }},
    };
    std::vector<std::pair<std::vector<uint16_t>, std::vector<int>>> outcomes;
    for (const auto& [name, apply] : conditions) {
        SCOPED_TRACE(name);
        // Each condition starts from fresh program state and a reinstalled fake; the group name,
        // craft 9 and its goal must then be set again, since SetUp does not make them.
        ResetProgramState();
        SetUp();
        tools::QenSetText(Mission.groups[3].name, "beta 2");
        Craft(9, 2, 3, {0, 100, 0}, 1);
        Mission.groups[3].primaryGoal.condition = 7;
        apply();
        std::vector<uint16_t> states;
        std::vector<int> answers;
        // The same seed for every condition, so only the condition differs between the runs.
        RandomState = 0x1234;
        // Forty rounds of seven calls, with the generator state kept after each round; situation
        // 118 alternates its last argument between 0 and 1.
        for (int round = 0; round < 40; ++round) {
            answers.push_back(SpeakCraftCallsign(9, 51));
            answers.push_back(SpeakKillMessage());
            answers.push_back(SpeakClipPair(90, 63));
            answers.push_back(SpeakGoalMessage(92));
            answers.push_back(SpeakSituationMessage(9, 118, uint8_t(round & 1)));
            answers.push_back(SpeakCriticalHitMessage(9, 88));
            answers.push_back(AnyCraftOfPlayerSide());
            states.push_back(RandomState);
        }
        outcomes.push_back({states, answers});
        // Every condition must give the same states and answers as the first, "all on".
        EXPECT_EQ(outcomes.back(), outcomes.front());
    }
}

}  // namespace
