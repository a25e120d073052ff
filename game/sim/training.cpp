/*
 * Runs the training course: a chain of gates in object slots 1 to kTrainingGateCount, flown in
 * order against a countdown. BuildTrainingCourse places the gates end to end and stores the
 * restart point. SetupTrainingLevel resets the gate counters, sets the level's countdown, and
 * shows, hides and sizes gate parts. UpdateTrainingCourse, run by the part animation on every
 * call, turns moving parts on three timers and tests only the gate after CurrentGate. Passing gate
 * 1 again completes the lap, whose remaining time is counted into the score before the next level
 * is set up.
 */
#include "game/sim/training.h"

#include <algorithm>
#include <cstdio>

#include "game/flight/filmplay.h"
#include "game/flight/instruments.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/strings.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/viddrv.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sound/effects.h"
#include "lib/platform/xtimer.h"
#include "pc/pc.h"

// The gate last passed. A level starts at 1, so gate 2 is tested first, and passing gate 1 again
// ends the lap.
uint16_t CurrentGate = 1;
uint16_t GatesLeft = 0;
uint16_t GatesPassed = 0;
int32_t TrainingScore = 0;
uint16_t LevelScore = 0;
uint16_t TrainingHits = 0;
// Countdowns of the three groups of moving parts, in ticks.
std::array<int16_t, 3> TrainingPartTimers = {};
// Tick periods of the part timers, indexed by level and clamped to index 20.
const std::array<uint8_t, kTrainingPeriodCount> TrainingPeriods = {77, 24, 24, 24, 24, 20, 16, 14, 14, 14, 12,
                                                                   12, 12, 10, 8,  6,  6,  6,  6,  6,  6};

namespace {

constexpr uint8_t kGateTypeA = 98;
constexpr uint8_t kGateTypeB = 99;
constexpr uint8_t kGateSlotClass = 14;
constexpr uint8_t kGateStatus = 6;
constexpr uint8_t kGateGroup = 1;
constexpr int32_t kGateReach = 0x4000;
constexpr uint16_t kMessageLap = 48;
constexpr uint16_t kMessageBonus = 49;
constexpr uint8_t kSoundHundred = 33;
constexpr uint16_t kCountUpTicks = 4;
constexpr int kCountUpPollsMost = 100000;  // a stopped clock never hangs the flight

struct GateAttitude {
    Angle16 pitch, heading, roll;
};
// One attitude per gate; gate g uses entry g - 1.
constexpr std::array<GateAttitude, kTrainingGateCount> kGateAttitudes = {{
    {0x4000, 0, 0},
    {0x4000, 0, 0},
    {0, 0, 0},
    {0, 0x4000, 0},
    {0x4000, 0xC000, 0},
    {0x4000, 0xC000, 0x8000},
    {0x8000, 0, 0},
    {0x8000, 0x8000, 0},
    {0x4000, 0x8000, 0},
    {0x4000, 0x8000, 0x4000},
    {0x4000, 0x4000, 0},
    {0x4000, 0x4000, 0x4000},
}};

// Odd gates use type A and even gates type B.
uint8_t GateType(uint16_t g) { return (g & 1) != 0 ? kGateTypeA : kGateTypeB; }

int32_t HeaderWord(size_t offset) { return ShapeI16(CurrentShape.header + offset); }

// 2 x ((k x row) >> 15), per component.
int32_t Along(int32_t k, int32_t row) { return Wrap32(2 * ((int64_t{k} * row) >> 15)); }

// Unscaled dot product of a unit-15 row with a vector, clamped to ±0x3FFF0000 so that a later
// shift right by 15 fits in 16 bits.
int32_t ClampedDot(const Unit15* f, int32_t x, int32_t y, int32_t z) {
    const int64_t sum = int64_t{f[0]} * x + int64_t{f[1]} * y + int64_t{f[2]} * z;
    if (sum > 0x3FFFFFFF) return 0x3FFF0000;
    if (sum <= -0x40000000) return -0x3FFF0000;
    return static_cast<int32_t>(sum);
}

// The last gate is followed by gate 1.
uint16_t NextGate(uint16_t g) { return g >= kTrainingGateCount ? 1 : static_cast<uint16_t>(g + 1); }

// Caps a strength at 254: level 11 gives 11 × 24 = 264, which is stored as 254.
uint8_t Saturated(int32_t v) { return static_cast<uint8_t>(std::min<int32_t>(v, 254)); }

// Clears slot g and its craft state and gives the gate full strength. Previous equals position, so
// no crossing is measured against an old location.
void FillGate(uint16_t g, const WorldVec& at) {
    ObjectSlot& s = ObjectTable[g];
    s = ObjectSlot{};
    s.objectType = GateType(g);
    s.slotClass = kGateSlotClass;
    s.status = kGateStatus;
    s.serial = 1;
    s.flightGroup = kGateGroup;
    s.iff = 0;
    s.impactValue = 0x7FFF;
    s.forwardStale = 1;
    s.orientStale = 1;
    s.position = at;
    s.previous = at;
    CraftState& c = CraftStates[g];
    c = CraftState{};
    std::fill(std::begin(c.componentStrength), std::end(c.componentStrength), uint8_t{255});
    c.hullStrengthA = 0x7FFF;
    c.hullStrengthB = 0x7FFF;
    c.frontShield = 0x7FFF;
    c.primaryPresent = 1;
    c.primaryWorking = 1;
}

// Every part of a gate's model with its component state.
template <typename F>
void ForEachGatePart(uint16_t slot, F f) {
    if (!SelectShape(ObjectTable[slot].objectType)) return;
    // The count is capped at CraftComponentCount so that indexes into the component arrays stay
    // within them.
    const uint16_t count = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount);
    for (uint16_t j = 0; j < count; ++j) {
        uint8_t* part = ShapePartRecord(CurrentShape.address, j);
        if (part != nullptr) f(j, part, ShapeU16(part + shape_part::kKind));
    }
}

// CompleteLap calls this only while the countdown is not 0:00, so 1:00 becomes 0:59 and minutes
// are never taken below zero.
void CountDownOneSecond() {
    if (MissionCountdown.seconds != 0) {
        --MissionCountdown.seconds;
    } else {
        --MissionCountdown.minutes;
        MissionCountdown.seconds = 59;
    }
}

// Waits until a few timer ticks have gathered, so that the bonus counts up
// visibly; the ticks are dropped.
void WaitCountUpStep() {
    if (XTimerInstalled() == 0) {  // no ticks will come
        PendingTicks = 0;
        return;
    }
    // Gathers ticks until there are kCountUpTicks, idling between polls, for at most
    // kCountUpPollsMost polls.
    for (int n = 0; n < kCountUpPollsMost && PendingTicks < kCountUpTicks; ++n) {
        PendingTicks = static_cast<uint16_t>(PendingTicks + XTimerTakeTicks());
        if (PendingTicks < kCountUpTicks) pc::idle();
    }
    PendingTicks = 0;
}

// Each remaining second becomes 10 points, one second per wait. For example, 1:30 left gives 90
// steps and 900 points, with a sound each time the total score lands on a multiple of 100.
// LevelScore holds only this lap's bonus, which the bonus message shows before the level rises and
// is set up again.
void CompleteLap() {
    ShowMessage(kMessageLap);
    LevelScore = 0;
    DrawTrainingClock();
    while (MissionCountdown.minutes != 0 || MissionCountdown.seconds != 0) {
        CountDownOneSecond();
        TrainingScore += 10;
        LevelScore = static_cast<uint16_t>(LevelScore + 10);
        if (TrainingScore % 100 == 0) PlayObjectSound(kSoundHundred, NoObject);
        DrawTrainingClock();
        WaitCountUpStep();
    }
    MessageParams[0] = LevelScore;
    ShowMessage(kMessageBonus);
    TrainingLevel = static_cast<uint8_t>(TrainingLevel + 1);
    SetupTrainingLevel(TrainingLevel);
}

bool HighResolution() { return FlightScreen.width >= 640; }

// The course panel's layout by display mode: the line offset, the shift of
// the panel's x and y, the columns of the four labels, of the level's label
// and number, of the numbers, and the width of the numbers' box.
struct PanelLayout {
    int32_t line, shift, rise, label, levelLabel, levelValue, value, width;
};
constexpr PanelLayout kPanel640 = {16, 10, -10, 40, 52, 106, 150, 180};
constexpr PanelLayout kPanel320 = {8, 0, -6, 20, 26, 53, 75, 90};
constexpr uint8_t kPanelText = 255;
constexpr uint8_t kPanelBack = 251;

}  // namespace

// Returns 0 without building when there is no player or the player is not in slot 0. The scores
// are cleared in either case.
uint8_t BuildTrainingCourse() {
    TrainingScore = 0;
    TrainingHits = 0;
    ObjectSlot* player = PlayerSlot();
    if (player == nullptr || PlayerRefs.slotIndex != 0) return 0;

    // The course's restart point is where the player starts it, kept in the
    // player history (which the flight leaves as it is for the whole course,
    // and the film snapshot keeps).
    for (size_t k = 0; k < PlayerHistoryLength; ++k) {
        PlayerHistory.x[k] = player->position.x;
        PlayerHistory.y[k] = player->position.y;
        PlayerHistory.z[k] = player->position.z;
        PlayerHistory.heading[k] = player->heading;
        PlayerHistory.pitch[k] = player->pitch;
        PlayerHistory.roll[k] = player->roll;
    }

    // p is the chain point. Each gate sits 2 × its model's training length ahead of p along its
    // forward row, and p then moves past the gate. For example, forward row (0x4000, 0, 0) with
    // length 100 gives Along 2 × 50 = 100 in x.
    WorldVec p{0, 0, 0};
    if (Mission.groups.size() > kGateGroup) Mission.groups[kGateGroup].statusCode = 5;
    for (uint16_t g = 1; g <= kTrainingGateCount; ++g) {
        FillGate(g, p);
        ObjectSlot& s = ObjectTable[g];
        const GateAttitude& a = kGateAttitudes[g - 1];
        s.heading = a.heading;
        s.pitch = a.pitch;
        s.roll = a.roll;
        MatrixFromHeadingPitch(a.pitch, a.heading, &s);
        ApplyRoll(a.roll, 0, &s);
        s.forwardStale = 0;
        s.orientStale = 0;
        if (!SelectShape(s.objectType)) continue;  // a gate without a model stays at the chain's point
        const Unit15* f = &s.orient[0];
        const Unit15* u = &s.orient[6];
        const int32_t length = HeaderWord(shape_header::kTrainingLength);
        s.position = {Wrap32(int64_t{p.x} + Along(length, f[0])), Wrap32(int64_t{p.y} + Along(length, f[1])),
                      Wrap32(int64_t{p.z} + Along(length, f[2]))};
        s.previous = s.position;
        const int32_t e6 = HeaderWord(shape_header::kExtentZ);
        const int32_t e8 = HeaderWord(shape_header::kExtentY);
        const int32_t w = HeaderWord(shape_header::kDockingWord);
        // Type A gates advance the chain along forward by kExtentZ only. Type B gates add
        // kDockingWord both to that forward step and to an up step of kExtentY.
        const int32_t eF = s.objectType == kGateTypeA ? e6 : e6 + w;
        const int32_t eU = s.objectType == kGateTypeA ? 0 : e8 + w;
        p = {Wrap32(int64_t{p.x} + Along(eF, f[0]) + Along(eU, u[0])),
             Wrap32(int64_t{p.y} + Along(eF, f[1]) + Along(eU, u[1])),
             Wrap32(int64_t{p.z} + Along(eF, f[2]) + Along(eU, u[2]))};
    }
    return 1;
}

void SetupTrainingLevel(uint8_t level) {
    CurrentGate = 1;
    GatesLeft = kTrainingGateCount;
    GatesPassed = 0;
    // Level 1 gives {4, 30} and level 2 gives {4, 0}. Past level 8 the first field is 0 and the
    // second is 100 - 5 × level, floored at 0, so level 9 gives 55 and level 20 gives 0.
    if (level <= 8) {
        MissionCountdown = {static_cast<uint8_t>((10 - level) / 2), static_cast<uint8_t>((level & 1) * 30)};
    } else {
        MissionCountdown = {0, static_cast<uint8_t>(std::max(0, 100 - 5 * int32_t{level}))};
    }
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& s = ObjectTable[slot];
        // Gates are found by slot class among the craft slots.
        if (s.objectType == 0 || s.slotClass != kGateSlotClass) continue;
        CraftState& c = CraftStates[slot];
        ForEachGatePart(slot, [&](uint16_t j, uint8_t* part, uint16_t kind) {
            uint8_t& state = c.componentState[j];
            uint8_t& turn = c.componentTurn[j];
            uint8_t& strength = c.componentStrength[j];
            // A hidden part gets state 2 and strength 0 and keeps its turn. A shown part gets
            // state 0, turn 0 and the given strength.
            auto show = [&](bool shown, uint8_t value) {
                state = shown ? 0 : 2;
                if (shown) turn = 0;
                strength = shown ? value : 0;
            };
            // Gate 1 keeps full strength only on its kind 1 parts, and every one of its parts is
            // put in state 2.
            if (slot == 1) {
                strength = kind == 1 ? 255 : 0;
                state = 2;
                return;
            }
            switch (kind) {
                case 1:
                    state = 2;
                    break;
                case 2:
                    // Sets the low two bits of byte 2 of the part record in the model data itself,
                    // not in the gate's state.
                    part[2] |= 3;
                    // Shown from level 3, with strength 24 per level.
                    show(level > 2, Saturated(level * 24));
                    break;
                case 5:
                    state = 0;
                    strength = static_cast<uint8_t>(level * 2);
                    break;
                case 17:
                    part[2] |= 3;
                    // Shown from level 2, with strength 3 per level.
                    show(level > 1, static_cast<uint8_t>(level * 3));
                    break;
                case 18:
                    // Shown from level 5 at full strength; kind 19 below is shown from level 7.
                    show(level > 4, 255);
                    break;
                case 19:
                    show(level > 6, 255);
                    break;
                default:
                    break;
            }
        });
    }
    // During film playback the cockpit is not redrawn.
    if (FilmPlayback == 0) RedrawCockpit();
}

void UpdateTrainingCourse() {
    const uint8_t level = TrainingLevel;
    // Groups 0 and 1 use the next level's period and group 2 uses this level's period. For
    // example, level 6 uses 14, 14 and 16.
    const uint8_t periods[3] = {TrainingPeriods[std::min<uint16_t>(level + 1, 20)],
                                TrainingPeriods[std::min<uint16_t>(level + 1, 20)],
                                TrainingPeriods[std::min<uint16_t>(level, 20)]};
    uint8_t steps[3] = {};
    for (int i = 0; i < 3; ++i) {
        int16_t& timer = TrainingPartTimers[i];
        timer = AsInt16(int32_t{timer} - FrameTicks);
        // A timer that has run below 0 is topped up by whole periods, and its parts advance one
        // step per period. For example, a timer of -30 with period 24 gives 2 steps and leaves the
        // timer at 18.
        if (timer < 0) {
            const int32_t p = periods[i];
            const int32_t n = (-int32_t{timer}) / p + 1;
            steps[i] = static_cast<uint8_t>(n);
            timer = AsInt16(timer + p * n);
        }
    }
    for (uint16_t g = 1; g <= kTrainingGateCount; ++g) {
        if (ObjectTable[g].objectType == 0) continue;
        CraftState& c = CraftStates[g];
        ForEachGatePart(g, [&](uint16_t j, uint8_t*, uint16_t kind) {
            uint8_t& turn = c.componentTurn[j];
            // Kind 2 parts turn from level 4, kind 17 from level 3, and kinds 18 and 19 from level
            // 6. Turns wrap as bytes.
            if (kind == 2 && level > 3) turn = static_cast<uint8_t>(turn + steps[1]);
            if (kind == 17 && level > 2) turn = static_cast<uint8_t>(turn + steps[0]);
            if ((kind == 18 || kind == 19) && level > 5) turn = static_cast<uint8_t>(turn + steps[2]);
        });
    }
    const uint16_t next = NextGate(CurrentGate);
    // Only the gate after the current one is tested, so gates count only when passed in order.
    if (GatePassed(next) == 0) return;
    CurrentGate = next;
    ++GatesPassed;
    --GatesLeft;
    if (next == 1) CompleteLap();
}

// Returns 1 when the player's move from previous to current position reaches or crosses the gate's
// plane through q in either direction. Both positions must lie within ±kGateReach of q on every
// axis.
uint8_t GatePassed(uint16_t gate) {
    const ObjectSlot* player = PlayerSlot();
    if (gate < 1 || gate > kTrainingGateCount || player == nullptr) return 0;
    ObjectSlot& s = ObjectTable[gate];
    if (s.objectType == 0 || !SelectShape(s.objectType)) return 0;
    RefreshSlotOrientation(s);
    // For a type B gate, q lies about 64 units ahead of the gate's position along forward. For
    // type A, twice the training length is first taken back, which puts q near the chain point the
    // gate was built from.
    const int32_t b = s.objectType == kGateTypeA ? -HeaderWord(shape_header::kTrainingLength) : 0;
    const int32_t d = b + 32;
    const Unit15* f = &s.orient[0];
    const int64_t q[3] = {int64_t{s.position.x} + Along(d, f[0]), int64_t{s.position.y} + Along(d, f[1]),
                          int64_t{s.position.z} + Along(d, f[2])};
    const int64_t c[3] = {player->position.x - q[0], player->position.y - q[1], player->position.z - q[2]};
    const int64_t p[3] = {player->previous.x - q[0], player->previous.y - q[1], player->previous.z - q[2]};
    for (int k = 0; k < 3; ++k) {
        if (c[k] < -kGateReach || c[k] > kGateReach || p[k] < -kGateReach || p[k] > kGateReach) return 0;
    }
    const int32_t w = ClampedDot(f, static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), static_cast<int32_t>(c[2]));
    const int32_t a = ClampedDot(f, static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2]));
    // The shift right by 15 brings the clamped sums into 16 bits, so a side value below 0x8000
    // counts as on the plane. For example, a = 0x7FFF with w = 0 counts as a forward pass.
    const bool forward = w >= 0 && AsInt16(a >> 15) <= 0;
    const bool backward = AsInt16(w >> 15) <= 0 && a >= 0;
    return forward || backward ? 1 : 0;
}

// The current and next gates are drawn whole. Other gates are drawn only by their frame part: the
// first part of kind 1, or else the last part read.
void DrawTrainingGate(uint16_t gate) {
    if (gate == CurrentGate || gate == NextGate(CurrentGate)) {
        DrawObject(gate);
        return;
    }
    const ObjectSlot* s = GetObjectSlot(gate);
    if (s == nullptr || !SelectShape(s->objectType)) return;
    CurrentObjectId = static_cast<uint16_t>(0x7000 + gate);
    uint8_t* frame = nullptr;
    uint8_t* last = nullptr;
    const uint16_t count = CurrentPartCount();
    for (uint16_t j = 0; j < count && frame == nullptr; ++j) {
        uint8_t* part = ShapePartRecord(CurrentShape.address, j);
        if (part == nullptr) break;
        last = part;
        if (ShapeU16(part + shape_part::kKind) == 1) frame = part;
    }
    if (frame == nullptr) frame = last;
    if (frame == nullptr) return;
    uint8_t* mesh = SelectPartLod(frame, ObjectViewPos[2]);
    if (mesh == nullptr) return;
    const uint16_t highlight = HighlightId;
    // Passed gates are drawn with the highlight set to their own id, and the old highlight is put
    // back afterwards.
    if (gate < CurrentGate) HighlightId = CurrentObjectId;
    DrawMesh(mesh, ObjectViewPos[0], ObjectViewPos[1], ObjectViewPos[2]);
    HighlightId = highlight;
}

// Writes n digits and a terminator, so out needs n + 1 chars. Leading zeros become spaces except
// in the last m places, and a value too wide shows 9 in the first place. For example, 42 with n 3
// and m 1 gives " 42", 7 with n 2 and m 2 gives "07", and 1234 with n 3 gives "934".
void FormatTrainingNumber(int32_t v, uint16_t n, uint16_t m, char* out) {
    bool printed = false;
    int32_t power = 1;
    for (uint16_t i = 1; i < n; ++i) power *= 10;
    for (uint16_t i = n; i >= 1; --i) {
        const int32_t q = v / power;
        if (printed || m >= i || q != 0) {
            *out++ = q >= 10 ? '9' : static_cast<char>('0' + q);
            printed = true;
        } else {
            *out++ = ' ';
        }
        v -= q * power;
        power /= 10;
    }
    *out = 0;
}

void PrintTrainingNumber(int32_t v, uint16_t n, uint16_t m) {
    char text[16];
    // n is capped at 10, so power stays at or below 10^9 within int32, and the 11 chars fit in
    // text.
    FormatTrainingNumber(v, std::min<uint16_t>(n, 10), m, text);
    DrawFlightText(text);
}

void DrawTrainingPanel(int16_t x, int16_t y) {
    if (FlightFonts[1].data == nullptr) return;
    const bool high = HighResolution();
    const PanelLayout& at = high ? kPanel640 : kPanel320;
    const uint8_t type = PlayerRefs.craftType;
    // For craft types 7, 8, 11 and 15, the panel sits one line width right of x instead of left of
    // it.
    const bool right = type == 7 || type == 8 || type == 11 || type == 15;
    const int32_t left = int32_t{x} + at.shift + (right ? at.line : -at.line);
    const int32_t top = int32_t{y} + at.rise;
    auto row = [&](int32_t n) { return static_cast<int16_t>(top + n * at.line); };
    auto column = [&](int32_t c) { return static_cast<int16_t>(left + c); };
    SelectFlightFont(2);
    SetTextColor(kPanelText);
    SetTextBackColor(kPanelBack);
    // Labels are drawn only on a full redraw, while the numbers' box is cleared and rewritten on
    // every call.
    if (FullRedraw != 0) {
        // The static part: the level on the line above, the four labels.
        SetTextPos(column(at.levelLabel), row(-1));
        DrawFlightText(StringsFileText(kTrainingLabelSlot));
        SetTextPos(column(at.levelValue), row(-1));
        PrintTrainingNumber(TrainingLevel, 2, 1);
        for (int32_t k = 0; k < 4; ++k) {
            SetTextPos(column(at.label), row(k));
            DrawFlightText(StringsFileText(static_cast<uint16_t>(kTrainingLabelSlot + 1 + k)));
        }
    }
    // Clearing the box first removes digits left over from wider earlier values.
    ActiveVideoDriver.fillRect(column(at.value), row(0), column(at.value + at.width), row(4));
    const int32_t values[4] = {GatesLeft, GatesPassed, TrainingHits, TrainingScore};
    const uint16_t digits[4] = {3, 3, 3, 6};
    for (int32_t k = 0; k < 4; ++k) {
        SetTextPos(column(at.value), row(k));
        PrintTrainingNumber(values[k], digits[k], 0);
        DrawFlightText(" ");
    }
}

void DrawTrainingClock() {
    if (FlightFonts[1].data != nullptr) {
        const bool high = HighResolution();
        const int16_t row = high ? 456 : 190;
        SelectFlightFont(2);
        SetTextBackColor(kPanelBack);
        SetTextColor(kPanelText);
        // Builds "mm:ss": the first number's terminator at text[2] becomes the colon, and the
        // second number fills text[3] to text[5].
        char text[8];
        FormatTrainingNumber(MissionCountdown.minutes, 2, 2, text);
        text[2] = ':';
        FormatTrainingNumber(MissionCountdown.seconds, 2, 2, text + 3);
        SetTextPos(high ? 360 : 200, row);
        DrawFlightText(text);
        SetTextPos(high ? 465 : 255, row);
        PrintTrainingNumber(LevelScore, 5, 0);
    }
    // During film playback the cockpit is not updated.
    if (FilmPlayback == 0) UpdateCockpit();
}

// TrainingLevel and the countdown are left as they are.
void ResetTrainingState() {
    CurrentGate = 1;
    GatesLeft = 0;
    GatesPassed = 0;
    TrainingScore = 0;
    LevelScore = 0;
    TrainingHits = 0;
    TrainingPartTimers = {};
}
