/*
 * Runs a flight from set-up to tear-down, either a mission flown live (mode other than 1) or a
 * film played back (mode 1), and drives every flight frame. StartFlight prepares display,
 * resources, palette, star field and options for both paths; PrepareMission then loads pilot and
 * mission, may run the hyperspace arrival and waits for the first timer ticks, FlyUntilMissionOver
 * calls RunFlightFrame until MissionOver is set, and FinishMission and TearDownFlight close. Each
 * frame's length in ticks (FrameTicks) is what every countdown subtracts: general timers, craft
 * timers, the target blink and the mission clock, whose rollover runs MissionSecond. The music
 * mood is chosen from side weights and the nearest hostile craft at most once per kMusicInterval
 * ticks.
 */
#include "game/flight/missionflight.h"

#include <algorithm>
#include <cstring>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/filmview.h"
#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/flightinput.h"
#include "game/flight/infopages.h"
#include "game/flight/instruments.h"
#include "game/flight/messages.h"
#include "game/flight/options.h"
#include "game/flight/pilotscore.h"
#include "game/flight/playerloss.h"
#include "game/flight/resources.h"
#include "game/flight/tacmap.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/sprite.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/ai.h"
#include "game/sim/arrival.h"
#include "game/sim/collide.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/motion.h"
#include "game/sim/objtable.h"
#include "game/sim/partanim.h"
#include "game/sim/training.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"
#include "game/sound/gamesnd.h"
#include "game/sound/kalix.h"
#include "game/sound/music.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"
#include "pc/pc.h"

uint8_t StarFieldTable[256][2] = {};
uint8_t FlightLoading = 0;
// A reference, not a copy: writing FlightPaletteUp writes FlightPalette.shown and the other way
// round.
uint8_t& FlightPaletteUp = FlightPalette.shown;
uint8_t ArrivalCutScenes = 0;
uint8_t MissionFlown = 0;

uint16_t FrameTicks = 4;
uint16_t FrameRate = 15;
uint16_t PendingTicks = 0;
uint8_t FrameTimingValid = 0;
// One frame in this many is drawn (DrawOrSkip); 0 or 1 draws every frame.
uint8_t FrameSkipFactor = 1;
uint8_t FrameSkipCountdown = 0;
uint8_t MissionOver = 0;
uint8_t MissionState = 0;
uint8_t CombatStarted = 0;
std::array<uint16_t, GeneralTimerCount> GeneralTimers{};
MissionClockRecord MissionClock;
MissionCountdownRecord MissionCountdown;
std::array<SystemRepairEntry, CraftSystemCount> SystemRepairTable{};
// Indexed alike: when system i is repaired, SystemCapabilityBits[i] is ORed into the player's
// primaryWorking and SystemNameParams[i] becomes parameter word 0 of message 24.
const std::array<uint16_t, CraftSystemCount> SystemCapabilityBits = {0x2,  0x80, 0x10, 0x20,  0x40,
                                                                      0x4,  0x1,  0x8,  0x100, 0x200};
const std::array<uint16_t, CraftSystemCount> SystemNameParams = {34, 36, 166, 28, 27, 33, 35, 165, 166, 166};
uint16_t TargetBlinkWord = 0;
// Signed so that it can drop below zero, which is the moment the blink bit toggles.
int16_t TargetBlinkCountdown = 0;

namespace {

constexpr uint16_t kFrontEndMode = kFlightMode320;
constexpr uint8_t kFlightDetailLevel = 3;
constexpr uint32_t kFilmRecordLimit = 0x20000;
// Indices into GeneralTimers; kMusicInterval is the ticks between two music-mood choices.
constexpr uint16_t kMusicTimer = 1;
constexpr uint16_t kMusicInterval = 59;
constexpr uint16_t kGoalMusicTimerA = 11;
constexpr uint16_t kGoalMusicTimerB = 12;
// Blink phases in flight ticks: a far target is lit for kFarBlink and dark for kNearBlink, a near
// one the other way round.
constexpr uint8_t kNearBlink = 118;  // the bit's long phase
constexpr uint8_t kFarBlink = 14;    // its short phase
constexpr uint8_t kHyperspaceArrival = 2;
// These types lose TypeNeeded once the hyperspace arrival has run.
constexpr uint8_t kArrivalBackdropTypes[3] = {114, 115, 116};  // placed by the backdrop table

// ------------------------------------------------------------------ set-up

// The star field's table from the run-time library's generator, so that
// films do not depend on it.
void FillStarFieldTable() {
    for (auto& entry : StarFieldTable) {
        // The index is drawn from 0..127 and redrawn while above 124, so it lands in 0..124; the
        // second byte is 0..3.
        int index = pc::rand() & 0x7F;
        while (index > 124) index = pc::rand() & 0x7F;
        entry[0] = static_cast<uint8_t>(index);
        entry[1] = static_cast<uint8_t>(pc::rand() & 3);
    }
}

// Loads the flight palette's entries 64..255 from vga.pac (a shorter file
// sets only the entries it holds).
void LoadFlightPalette() {
    uint8_t* work = FlightGlobals.buffers.workBuffer;
    const int32_t bytes = ReadWholeFile("vga.pac", work, FlightGlobals.viewBufferBytes);
    // Three bytes per entry, at most 192 entries from entry 64: a 300-byte file sets entries
    // 64..163 only.
    ActiveVideoDriver.setPaletteRange(work, 64, std::min<int32_t>(192, bytes / 3));
}

// The player's flight group and craft type, when the mission has them.
const FlightGroup* PlayerGroup() {
    // 0xFF in flightGroup means the player has no flight group.
    return PlayerRefs.flightGroup != 0xFF ? GetFlightGroup(PlayerRefs.flightGroup) : nullptr;
}

bool PlayerLaunchesFromMothership() {
    const FlightGroup* group = PlayerGroup();
    return group != nullptr && group->arrivesByMothership != 0;
}

bool PlayerHasHyperdrive() {
    const CraftTypeRow* type = GetCraftType(PlayerRefs.craftType);
    return PlayerGroup() != nullptr && type != nullptr && type->hyperdriveFlag != 0;
}

void LoadMissionOrFail() {
    // A nonzero result from LoadMissionFile means the mission loaded.
    if (LoadMissionFile(MissionFileName) != 0) return;
    // A mission that cannot be read (or flown) ends the flight as a missing
    // file does.
    std::strncpy(FlightPathBuffer, MissionFileName, kFlightPathSize - 1);
    // strncpy leaves no NUL when the name fills the buffer, so the last byte is set explicitly.
    FlightPathBuffer[kFlightPathSize - 1] = 0;
    FatalFlightError(1);
}

// Clears every object but the player, turns backdrop and space dust off for the sequence, runs
// whole frames until HyperspacePhase is back to 0, restores both options and then loads the
// mission again into the cleared object table.
void RunHyperspaceArrival() {
    ClearObjectsExceptPlayer();
    FlightLoading = 0;
    HyperspacePhase = kHyperspaceArrival;
    const uint8_t backdrop = BackdropOption;
    const uint8_t dust = SpaceDustOption;
    BackdropOption = 0;
    SpaceDustOption = 0;
    RunHyperspaceSequence();
    while (HyperspacePhase != 0) RunFlightFrame();
    BackdropOption = backdrop;
    SpaceDustOption = dust;
    for (uint8_t t : kArrivalBackdropTypes) ObjectType[t].flags &= static_cast<uint8_t>(~TypeNeeded);
    HyperspacePhase = 0;
    LoadMissionOrFail();
}

// Everything a flight does before its first frame, for both modes.
void StartFlight() {
    FilmRecordLimit = kFilmRecordLimit;
    CockpitViewBanksLoaded = 0;
    SpeechQueueLength = 0;
    InvalidateSpritePattern();
    InputSpoolOn = 1;
    MissionFlown = 0;

    EmptyHook();
    SetupFlightDisplay();
    VideoDriver320.blackOut();
    VideoDriver320.reset();
    SelectVideoDriver(kFlightDetailLevel);

    FlightPaletteUp = 1;
    PaletteCyclingOption = 1;
    FlightLoading = 1;
    LoadFlightResources();
    TacMapLoaded = 0;
    LoadFlightPalette();
    DetectFlightInputDevices();
    FillStarFieldTable();
    StarColourOffset = 0;
    SunVector[0] = 18000;
    SunVector[1] = -18000;
    SunVector[2] = -18000;
    RunOptionsScreen(1);
}

void PrepareMission() {
    MissionFlown = 1;
    LoadOrCreatePilot();
    EmptyMessageLog();
    PlayerCockpitLoaded = 0;
    LoadMissionOrFail();
    LoadModelBanks();
    EnterFlightSoundMode();

    // The arrival needs all three: no mothership launch, cut scenes on and a hyperdrive; message
    // 44 below needs only the first and last.
    if (!PlayerLaunchesFromMothership() && ArrivalCutScenes != 0 && PlayerHasHyperdrive()) RunHyperspaceArrival();
    ResetMissionState();
    FlightLoading = 0;
    if (TrainingFlight != 0) {
        BuildTrainingCourse();
        SetupTrainingLevel(TrainingLevel);
    }
    if (!PlayerLaunchesFromMothership() && PlayerHasHyperdrive()) ShowMessage(44);
    if (TrainingFlight != 0 && TrainingLevel > 1) {
        // E.g. training level 3: message 163 gets parameter 2 and the score starts at 20000.
        MessageParams[0] = static_cast<uint16_t>(TrainingLevel - 1);
        ShowMessage(163);
        TrainingScore = (int32_t{TrainingLevel} - 1) * 10000;
    }

    // Blocks, idling, until the timer has given ticks; they stay in PendingTicks and count towards
    // the first frame's time.
    while (PendingTicks == 0) {
        PendingTicks = static_cast<uint16_t>(XTimerTakeTicks());
        if (PendingTicks == 0) pc::idle();
    }
}

// The end pages and the scoring.
void FinishMission() {
    // MissionOver 2 forces state 3, so such a flight is always scored; a state of 10 or more
    // otherwise only blacks the palette out.
    if (MissionState < 10 || MissionOver == 2) {
        if (MissionOver == 2) MissionState = 3;
        BlackOutPalette();
        if (TrainingFlight == 0) {
            // The closing goals page follows a mission that ended (a flight
            // broken off before its end shows none).
            if (MissionOver != 0) RunInfoPages(0);
            BlackOutPalette();
        }
        // Only state 3 is scored, whether set here, by the training countdown or elsewhere.
        if (MissionState == 3) ScoreMission(0, 0);
    } else {
        BlackOutPalette();
    }
}

void TearDownFlight() {
    KxStopAllSounds();
    KxReleaseAllSounds();
    EnterSilentSoundMode();
    FlightPaletteUp = 0;
    FreeFlightResources();
    // The mode is switched back only when the flight left another one set.
    if (FlightDisplay.currentMode != kFrontEndMode) {
        XVideoSetMode(kFrontEndMode);
        FlightDisplay.currentMode = kFrontEndMode;
    }
}

// ------------------------------------------------------------------ the frame

void MeasureFrameTime() {
    // In playback the frame's length comes from the film record's tick byte, not the timer;
    // FrameRate never drops below 1.
    if (FilmPlayback != 0) {
        if (FilmRecord == nullptr) return;
        // A record of 0 ticks (live frames last 4 at least) counts as 4.
        const uint8_t ticks = FilmRecord[kInputRecordTicks];
        FrameTicks = ticks != 0 ? ticks : MinFrameTicks;
        FrameRate = std::max<uint16_t>(FlightTicksPerSecond / FrameTicks, 1);
        return;
    }
    // Live frames gather timer ticks, idling until at least MinFrameTicks have passed, then hand
    // them all to this frame.
    for (;;) {
        PendingTicks = static_cast<uint16_t>(PendingTicks + XTimerTakeTicks());
        if (PendingTicks >= MinFrameTicks) break;
        pc::idle();
    }
    const uint16_t measured = PendingTicks;
    PendingTicks = 0;
    // The first frame after a reset keeps the previous FrameTicks and FrameRate and only marks
    // timing valid.
    if (FrameTimingValid != 0) {
        FrameRate = FlightTicksPerSecond / measured;
        FrameTicks = measured;
        // A frame longer than one second of ticks gives rate 0; it is counted as exactly one
        // second, so one stall advances countdowns by at most that.
        if (FrameRate == 0) {
            FrameRate = 1;
            FrameTicks = FlightTicksPerSecond;
        }
    }
    FrameTimingValid = 1;
}

void Draw() {
    DrawFlightFrame();
    if (FilmPlayback == 0) UpdateCockpit();
}

// One frame in FrameSkipFactor is drawn; a skipped frame counts its time
// again, which speeds flight time up by the factor. `draw` 0 (fast mode
// between its drawn frames) counts the frame as usual but draws nothing, so
// that the frames that read input are the same drawn or not.
void DrawOrSkip(bool draw) {
    // Trace with factor 3: countdown 0 draws and sets 3, then 2; the next two frames add time and
    // go to 1 and 0; the fourth draws again, so one frame in three is drawn.
    if (FrameSkipFactor <= 1) {
        if (draw) Draw();
        return;
    }
    if (FrameSkipCountdown == 0) {
        if (draw) Draw();
        FrameSkipCountdown = FrameSkipFactor;
    } else {
        // The skipped frame's own FrameTicks is added on top of the fresh timer ticks, so the next
        // MeasureFrameTime sees the time twice.
        PendingTicks = static_cast<uint16_t>(PendingTicks + XTimerTakeTicks() + FrameTicks);
    }
    --FrameSkipCountdown;
}

void RenderStep() {
    // Fast film playback draws about one frame per FlightTicksPerSecond ticks of film time: the
    // budget gains a second's ticks on each drawn frame and loses FrameTicks on every frame, and a
    // frame is drawn when FrameTicks exceeds what is left.
    if (FilmPlayback != 0 && FilmFastMode != 0) {
        bool draw = false;
        if (FrameTicks > FilmFastBudget) {
            FilmFastBudget = static_cast<uint16_t>(FilmFastBudget + FlightTicksPerSecond);
            draw = true;
        }
        FilmFastBudget = static_cast<uint16_t>(FilmFastBudget - FrameTicks);
        DrawOrSkip(draw);
        return;
    }
    DrawOrSkip(true);
}

// ------------------------------------------------------------------ timers

uint16_t CountDown(uint16_t value) {
    // Subtracts the frame's ticks with a floor of 0.
    return static_cast<uint16_t>(std::max<int32_t>(int32_t{value} - FrameTicks, 0));
}

void CountDownCraftTimers() {
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        if (ObjectTable[slot].objectType == 0) continue;
        CraftState& craft = CraftStates[slot];
        // The AI adds its reload to whatever is left: no floor.
        if (craft.decisionCountdown != 0) craft.decisionCountdown = AsInt16(craft.decisionCountdown - FrameTicks);
        if (craft.maneuverTimer != 0) craft.maneuverTimer = std::max<int32_t>(craft.maneuverTimer - FrameTicks, 0);
        if (craft.shortTimer != 0) craft.shortTimer = CountDown(craft.shortTimer);
        if (craft.warningTimer != 0) craft.warningTimer = CountDown(craft.warningTimer);
    }
}

// The object type of any id, 0 when it names nothing.
uint8_t ObjectTypeOfId(uint16_t id) {
    // Live object slots are searched before static objects.
    if (const ObjectSlot* slot = GetObjectSlot(id); slot != nullptr) return slot->objectType;
    if (const StaticObject* object = GetStaticObjectById(id); object != nullptr) return object->objectType;
    return 0;
}

// Far targets flash briefly, near ones stay lit.
void UpdateTargetBlink() {
    // Nothing changes until the countdown drops below zero; then the bit toggles and a new phase
    // starts from the target's type and distance.
    TargetBlinkCountdown = AsInt16(TargetBlinkCountdown - FrameTicks);
    if (TargetBlinkCountdown >= 0) return;
    TargetBlinkWord ^= TargetBlinkBit;
    const uint8_t targetType = ObjectTypeOfId(CurrentTarget);
    const ObjectTypeRow* row = targetType != 0 ? GetObjectType(targetType) : nullptr;
    if (row == nullptr) {
        TargetBlinkCountdown = UntargetedBlinkPeriod;
        return;
    }
    // Far means the type's radius is at most the distance / 32; a target whose type cannot be
    // found blinks with UntargetedBlinkPeriod.
    const uint32_t d = GetObjectDistance(CurrentTarget, PlayerRefs.slotIndex).distance / 32;
    const bool far = row->radius <= d;
    const bool lit = (TargetBlinkWord & TargetBlinkBit) != 0;
    TargetBlinkCountdown = (lit == far) ? kFarBlink : kNearBlink;
}

// The system out of order with the lowest priority byte (the lowest index
// among equals) is worked on; it comes back the second after its repair
// time has run out.
void RepairOneSystem() {
    // Status 0 marks a system out of order; the strict '<' keeps the lowest index among equal
    // priorities.
    int best = -1;
    for (int i = 0; i < CraftSystemCount; ++i) {
        if (SystemRepairTable[i].status != 0) continue;
        if (best < 0 || SystemRepairTable[i].priority < SystemRepairTable[best].priority) best = i;
    }
    if (best < 0) return;
    SystemRepairEntry& system = SystemRepairTable[best];
    // Runs once per mission second, so repairTime counts seconds; at 0 the system gets status 100,
    // its capability bit back and message 24.
    if (system.repairTime != 0) {
        --system.repairTime;
        return;
    }
    system.status = 100;
    if (CraftState* player = PlayerCraftState(); player != nullptr)
        player->primaryWorking = static_cast<uint16_t>(player->primaryWorking | SystemCapabilityBits[best]);
    MessageParams[0] = SystemNameParams[best];
    MessageParams[1] = 26;
    ShowMessage(24);
}

void MissionSecond() {
    MissionClockRecord& c = MissionClock;
    // The clock wraps to 0 after 24 hours.
    if (++c.seconds >= 60) {
        c.seconds = 0;
        if (++c.minutes >= 60) {
            c.minutes = 0;
            if (++c.hours >= 24) c.hours = 0;
        }
    }

    MissionCountdownRecord& left = MissionCountdown;
    if (left.seconds != 0) {
        --left.seconds;
    } else if (left.minutes != 0) {
        left.seconds = 59;
        --left.minutes;
    } else {
        // Time is up: a training flight ends, a mission keeps running at 0:00.
        left = MissionCountdownRecord{};
        if (TrainingFlight != 0) {
            MissionOver = 1;
            MissionState = 3;
        }
    }
    // In training the warning sound plays each second of the last 15 and at 0:00.
    if (TrainingFlight != 0 && left.minutes == 0 && left.seconds < 15) PlayObjectSound(32, NoObject);

    RepairOneSystem();
    for (ObjectSlot& slot : ObjectTable)
        if (slot.objectType != 0) ++slot.age;
    AgeCurrentMessage();
}

// ------------------------------------------------------------------ music

constexpr uint8_t kSideCount = 6;

// Weights by slot class: 4 and 5 count 4, 1 and 3 count 2, every other class 1.
uint8_t SlotWeight(uint8_t slotClass) {
    if (slotClass == 4 || slotClass == 5) return 4;
    if (slotClass == 1 || slotClass == 3) return 2;
    return 1;
}

// A homing projectile of the other side aimed at the player.
bool WarheadIncoming(uint16_t player) {
    // Slots 48..79 are scanned as projectiles; any one with a nonzero homing level whose target is
    // the player counts.
    for (uint16_t slot = 48; slot < 80; ++slot) {
        if (ObjectTable[slot].objectType == 0) continue;
        const ProjectileInfo* info = GetProjectileInfo(slot);
        if (info != nullptr && info->homingLevel != 0 && info->targetId == player) return true;
    }
    return false;
}

// Nearly every group's goal of a level is done.
bool GroupGoalsNearlyDone() {
    // k and m count groups with a first or second goal set, l and n those at state 1; e.g. five
    // groups with a first goal, four of them at 1, give true.
    uint16_t k = 0, l = 0, m = 0, n = 0;
    for (uint16_t g = 0; g < FlightGroupCount() && g < MaxFlightGroups; ++g) {
        const uint8_t* s = FlightGroupStatus[g].goalStates;
        if (s[0] != 0) ++k;
        if (s[0] == 1) ++l;
        if (s[1] != 0) ++m;
        if (s[1] == 1) ++n;
    }
    return (k > 3 && l + 1 == k) || (m > 3 && n + 1 == m);
}

// Side 2..5 maps to sideNames[side - 2], so a side below 2 must not be passed.
bool SideMarkedHostile(uint8_t side) { return Mission.header.sideNames[side - 2][0] == '1'; }

}  // namespace

// ------------------------------------------------------------------ public

void RunMissionFlight(int16_t mode) {
    if (mode == 1) {
        StartFilmFlight();
        RunFilmViewer();
        EndFilmFlight();
        return;
    }
    StartMissionFlight();
    FlyUntilMissionOver();
    EndMissionFlight();
}

void StartMissionFlight() {
    StartFlight();
    PrepareMission();
}

void EndMissionFlight() {
    FinishMission();
    TearDownFlight();
}

void StartFilmFlight() {
    StartFlight();
    EnterFlightSoundMode();
    HyperspacePhase = 0;
    CombatStarted = 0;
    FlightLoading = 0;
}

void EndFilmFlight() { TearDownFlight(); }

void FlyUntilMissionOver() {
    // Mouse steering is on only while the mission loop runs.
    pc::mouseSteers(MouseInUse != 0);
    while (MissionOver == 0) RunFlightFrame();
    pc::mouseSteers(false);
}

void RunFlightFrame() {
    MeasureFrameTime();
    // With frame skipping, input is read only on frames DrawOrSkip will draw, since both test the
    // countdown before it is decremented.
    if (FrameSkipFactor <= 1 || FrameSkipCountdown == 0) ReadFrameInput();
    // A mission ended by the input skips the rest of the frame.
    if (MissionOver != 0) return;
    UpdateFlightTimers();
    if (TrainingFlight == 0) {
        UpdateArrivals();
        RunAi();
    }
    UpdatePlayerSystems();
    UpdateCraftMotion();
    RenderStep();
    if (SpaceDustOption != 0 && TrainingFlight == 0) UpdateSpaceDust();
    ScanCollisions();
    UpdateObjects();
    AnimateObjectParts();
    EvaluateGoals();
    UpdateMessages();
    UpdateMusicMood();
    if (FlightSoundBanksLoaded != 0) {
        if (SpeechQueueLength != 0) ServiceSpeechQueue();
        PlayFlybySounds();
    }
}

void UpdateFlightTimers() {
    // General timers count down by the frame's ticks and stop at 0.
    for (uint16_t& timer : GeneralTimers)
        if (timer != 0) timer = CountDown(timer);
    CountDownCraftTimers();
    UpdateTargetBlink();
    HighlightId = static_cast<uint16_t>(CurrentTarget | TargetBlinkWord | TargetMarkWord);
    HighlightComponent = PlayerTargetComponent;
    // During hyperspace the mission clock and everything MissionSecond does stand still.
    if (HyperspacePhase != 0) return;

    // E.g. 3 ticks left and a 4-tick frame: -1 plus one second's ticks is stored and MissionSecond
    // runs once; a frame never runs it twice.
    const int32_t ticks = int32_t{MissionClock.ticksToSecond} - FrameTicks;
    if (ticks > 0) {
        MissionClock.ticksToSecond = static_cast<uint16_t>(ticks);
        return;
    }
    MissionClock.ticksToSecond = static_cast<uint16_t>(ticks + FlightTicksPerSecond);
    MissionSecond();
}

MusicMoodChoice ChooseMusicMood() {
    // Training moods come from the countdown and the gates left only.
    if (TrainingFlight != 0) {
        if (MissionCountdown.minutes == 0 && MissionCountdown.seconds < 20) return {8, 0};
        if (GatesLeft < 2) return {9, 0};
        return {static_cast<int16_t>(GatesLeft == 2 ? 7 : 6), 0};
    }
    if (GoalLevelStates[0] == 2) return {10, 0};
    if (GeneralTimers[kGoalMusicTimerA] != 0 || GeneralTimers[kGoalMusicTimerB] != 0) return {11, 0};

    // Weights of the sides and the nearest hostile craft.
    std::array<uint16_t, kSideCount> weight{};
    const ObjectSlot* player = PlayerSlot();
    bool hostile = false;
    uint32_t nearest = 0;
    uint8_t nearestClass = 0;
    // Every craft of side 0..5 adds its weight; a craft counts as hostile only when not of the
    // player's side and with primaryWorking nonzero, its distance divided by 4 for classes 4 and 5
    // and by 2 for class 3, so a class 4 craft at 0x40000 counts as 0x10000.
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& craft = ObjectTable[slot];
        if (craft.objectType == 0 || craft.iff >= kSideCount) continue;
        weight[craft.iff] = static_cast<uint16_t>(weight[craft.iff] + SlotWeight(craft.slotClass));
        if (player == nullptr || craft.iff == PlayerIff || CraftStates[slot].primaryWorking == 0) continue;
        uint32_t d = static_cast<uint32_t>(ApproxDistance(craft.position.x - player->position.x,
                                                          craft.position.y - player->position.y,
                                                          craft.position.z - player->position.z));
        if (craft.slotClass == 4 || craft.slotClass == 5) d /= 4;
        if (craft.slotClass == 3) d /= 2;
        if (!hostile || d < nearest) {
            hostile = true;
            nearest = d;
            nearestClass = craft.slotClass;
        }
    }
    if (!hostile) {
        if (GoalLevelStates[0] == 1) return {11, 0};
        return {static_cast<int16_t>(CombatStarted != 0 ? 2 : 1), 0};
    }
    // Beyond range the mood is 1 with intensity 5 less one per 0x8000 past it: range + 0x18000
    // gives 2, clamped into 0..5.
    const uint32_t range = CombatStarted != 0 ? 0x40000 : 0x20000;
    if (nearest > range) {
        const int32_t intensity = 5 - static_cast<int32_t>((nearest - range) >> 15);
        return {1, static_cast<int16_t>(std::clamp<int32_t>(intensity, 0, 5))};
    }
    // Coming within range sets CombatStarted until the next reset, which doubles the range from
    // then on.
    CombatStarted = 1;
    if (WarheadIncoming(PlayerRefs.slotIndex)) return {8, 0};
    // Between 0x10000 and the range: mood 3 when side 0 has craft, else 5 when side 4 has, else 4.
    if (nearest > 0x10000) return {static_cast<int16_t>(weight[0] != 0 ? 3 : weight[4] != 0 ? 5 : 4), 0};
    if (GroupGoalsNearlyDone()) return {9, 0};
    if (nearest < 0x8000 && (nearestClass == 4 || nearestClass == 5)) return {8, 0};
    // Sides 0 and 4 always count against side 1; sides 2, 3 and 5 only when marked hostile.
    uint32_t enemy = uint32_t{weight[0]} + weight[4];
    for (uint8_t side : {2, 3, 5})
        if (SideMarkedHostile(side)) enemy += weight[side];
    const uint16_t friendly = weight[1];
    if (enemy <= friendly) return {7, 0};
    const Frac16 ratio = RatioFrac16(friendly, static_cast<uint16_t>(enemy));
    if (ratio >= 0xE000) return {7, 0};
    return {static_cast<int16_t>(ratio >= 0x8000 ? 6 : 8), 0};
}

void UpdateMusicMood() {
    // General timer 1 limits the choice to once per kMusicInterval ticks; the intensity passed on
    // is capped at 5.
    if (FlightMusicOn == 0 || MusicStoreCount == 0 || GeneralTimers[kMusicTimer] != 0) return;
    GeneralTimers[kMusicTimer] = kMusicInterval;
    const MusicMoodChoice choice = ChooseMusicMood();
    RequestMusicMood(choice.mood);
    MusicIntensity(0, std::min<int16_t>(choice.intensity, 5));
    ServiceFlightMusic();
}

// Always returns 0.
int16_t MapScrollHook() { return 0; }

// Puts back the starting values given by the definitions above, and zeroes the star field.
void ResetMissionFlightState() {
    std::memset(StarFieldTable, 0, sizeof(StarFieldTable));
    FlightLoading = 0;
    ArrivalCutScenes = 0;
    MissionFlown = 0;
    FrameTicks = 4;
    FrameRate = 15;
    PendingTicks = 0;
    FrameTimingValid = 0;
    FrameSkipFactor = 1;
    FrameSkipCountdown = 0;
    MissionOver = 0;
    MissionState = 0;
    CombatStarted = 0;
    GeneralTimers.fill(0);
    MissionClock = MissionClockRecord{};
    MissionCountdown = MissionCountdownRecord{};
    SystemRepairTable.fill(SystemRepairEntry{});
    TargetBlinkWord = 0;
    TargetBlinkCountdown = 0;
}
