/*
 * Turns the current flight key into cockpit actions each frame. HandleFlightKey is the entry
 * point: it aborts or advances a hyperspace jump, or else conditions the stick and passes
 * FlightKey to DispatchKey, then applies the flight controls. DispatchKey tries the view and
 * camera keys first, then keys that need no craft (program switches, prompts, information pages,
 * stored targets), and last the keys that act on the player's slot and craft state. Most actions
 * report back by filling MessageParams before calling ShowMessage, so the parameters must be set
 * before that call. The file-scope globals hold look state, the saved view, stored targets and the
 * reinforcement flag; ResetCockpitKeysState puts them back to their starting values.
 */
#include "game/flight/cockpitkeys.h"

#include <algorithm>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightinput.h"
#include "game/flight/infopages.h"
#include "game/flight/instruments.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/msgbuild.h"
#include "game/flight/options.h"
#include "game/flight/pilotscore.h"
#include "game/flight/playerloss.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/render/vesa.h"
#include "game/sim/ai.h"
#include "game/sim/aistates.h"
#include "game/sim/component.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/motion.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"
#include "game/sound/kalix.h"
#include "game/sound/music.h"

// Either 0 or kRaisedViews (8), flipped by ToggleUpLook. It is added to a look view number to pick
// the raised variant, and times 1024 it gives the view pitch offset, so 8 gives 8192.
uint8_t UpLookFlag = 0;
// SaveView fills this and the two offsets below when the camera leaves the player's own cockpit
// for an external, target or warhead view.
uint8_t SavedCockpitView = 0;
uint16_t SavedViewPitchOffset = 0;
uint16_t SavedViewTurnOffset = 0;
// Set to kTargetViewMark while the target view is on and cleared whenever the target view is left.
uint16_t TargetMarkWord = 0;
// Three stored target ids for the key codes kKeyShiftF5..+2 (store) and kKeyF5..+2 (recall);
// NoObject marks an empty entry.
std::array<uint16_t, 3> StoredTargets = {NoObject, NoObject, NoObject};
// Set once the player confirms the reinforcement prompt; after that the key gets the "already
// called" reply instead of a new prompt.
uint8_t ReinforcementsRequested = 0;

namespace {

// Messages.
constexpr uint16_t kLaserSelectedMessage = 3;  // + the laser group
constexpr uint16_t kWarheadSelectedMessage = 5;
constexpr uint16_t kFireSideMessage = 6;   // + 0 single, 1 paired
constexpr uint16_t kFireModeMessage = 9;   // + the fire mode 1..3
constexpr uint16_t kShieldBalanceMessage = 13;
constexpr uint16_t kBalanceWord = 14;      // + the balance
constexpr uint16_t kLaserPowerMessage = 17;
constexpr uint16_t kShieldPowerMessage = 18;
constexpr uint16_t kPowerWord = 19;        // + the setting 0..4
constexpr uint16_t kDamagedMessage = 24;
constexpr uint16_t kDamagedWord = 25;
constexpr uint16_t kDetailMessage = 37;
constexpr uint16_t kDetailWord = 38;       // + the preset
constexpr uint16_t kJumpMessage = 42;
constexpr uint16_t kJumpAbortedMessage = 43;
// SetThrottle passes one of the four throttle words below as parameter 0 of this message.
constexpr uint16_t kThrottleMessage = 80;
constexpr uint16_t kThrottleZeroWord = 81;
constexpr uint16_t kThrottleThirdWord = 82;
constexpr uint16_t kThrottleTwoThirdsWord = 83;
constexpr uint16_t kThrottleFullWord = 84;
constexpr uint16_t kMarkerMessage = 85;
constexpr uint16_t kMarkerWord = 86;       // + the marker flag
constexpr uint16_t kShieldsToLasersMessage = 93;
constexpr uint16_t kLasersToShieldsMessage = 94;
constexpr uint16_t kGoHomeWord = 112;
constexpr uint16_t kCoverWord = 113;
constexpr uint16_t kCancelWord = 114;
constexpr uint16_t kWaitWord = 115;
constexpr uint16_t kGoAheadWord = 116;
constexpr uint16_t kAttackWord = 117;
constexpr uint16_t kIgnoreWord = 118;
constexpr uint16_t kSystemAbsentMessage = 172;
constexpr uint16_t kNoTargetMessage = 173;
constexpr uint16_t kOrderRefusedMessage = 175;
constexpr uint16_t kNoReinforcementsMessage = 178;
constexpr uint16_t kReinforcementsComingMessage = 179;
constexpr uint16_t kReinforcementsCalledMessage = 180;
constexpr uint16_t kPickUpOneMessage = 189;
constexpr uint16_t kPickUpTwoMessage = 190;
constexpr uint16_t kBeamOnMessage = 191;
constexpr uint16_t kBeamOffMessage = 192;
constexpr uint16_t kBeamWord = 192;        // + the beam kind
constexpr uint16_t kBeamPowerMessage = 196;
constexpr uint16_t kReinforcementPrompt = 197;
constexpr uint16_t kComeToMeWord = 198;
constexpr uint16_t kFrameSkipMessage = 199;
constexpr uint16_t kFrameSkipOffMessage = 200;
constexpr uint16_t kWarheadTargetedMessage = 201;
constexpr uint16_t kLeavePrompt = 202;
constexpr uint16_t kInterdictedMessage = 204;
constexpr uint16_t kSpeedMatchedMessage = 206;
constexpr uint16_t kTooFastMessage = 207;
constexpr uint16_t kBoostOnMessage = 211;
constexpr uint16_t kBoostOffMessage = 212;
constexpr uint16_t kNoBoostChargeMessage = 213;

// System names.
constexpr uint16_t kLaserName = 29;  // + the laser group
constexpr uint16_t kLauncherName = 31;
constexpr uint16_t kBeamName = 32;
constexpr uint16_t kEjectionName = 34;
constexpr uint16_t kShieldsName = 35;
constexpr uint16_t kHyperdriveName = 36;

constexpr uint8_t kClickSound = 33;
constexpr uint8_t kBoostOnSound = 107;
constexpr uint8_t kBoostOffSound = 108;
constexpr int16_t kJumpSting = 17;

// Index into GeneralTimers that is loaded with kPromptTicks whenever a yes/no prompt is raised;
// WarningState then holds one of the three prompt kinds below, and Space answers it.
constexpr uint16_t kPromptTimer = 9;
constexpr uint16_t kPromptTicks = 1888;
constexpr uint8_t kWarningWarhead = 1;
constexpr uint8_t kWarningLeave = 2;
constexpr uint8_t kWarningReinforcements = 3;
// Arrival condition value that marks a flight group as a reinforcement group; either of a group's
// two arrival entries may hold it.
constexpr uint8_t kReinforcementCondition = 20;

// Cockpit view numbers. XOR with kRaisedViews switches a look view between its level and raised
// form; views from kUpView upward have no raised form, so ToggleUpLook leaves them alone.
constexpr uint16_t kSecondForwardView = 19;
constexpr uint16_t kUpView = 16;
constexpr uint16_t kRaisedViews = 8;

// The object type whose craft type gets 32 shield points per unit of laser charge and the boost
// switch.
constexpr uint8_t kBoostCraftObjectType = 12;
constexpr uint8_t kInterdictorObjectType = 51;
// AI states written by the wingman order keys; the large variants are used when the target's
// slotClass is 4.
constexpr uint8_t kAiStateGoHome = 47;
constexpr uint8_t kAiStateGoHomeLarge = 53;
constexpr uint8_t kAiStateWaitLarge = 64;
constexpr uint8_t kAiStateComeToMe = 28;

constexpr uint16_t kMeterSteps = 100;  // at most so many mount steps per energy transfer
// Most shield points one LasersToShields press asks for: 800 / 8 = 100 units for most craft, 800 /
// 32 = 25 for the boost craft.
constexpr int32_t kNeedMost = 800;
constexpr int16_t kPagesCommand = 4;   // the command menu left a key to carry out
constexpr int kMenuCommandsMost = 8;   // commands from the menu in one frame

// Look directions of keys 1-4 and 6-9: the cockpit view and the view turn.
struct LookDirection {
    // The key character, the cockpit view it selects, and the view turn stored into the 16-bit
    // turn offset.
    uint16_t key;
    uint8_t view;
    int16_t turn;
};
// The turn goes through a uint16_t cast, so '2' gives 0x8000 and '4' gives 0xC000; '8' is the
// straight-ahead view with no turn. Key '5' is not here because LookUp handles it.
constexpr LookDirection kLookDirections[] = {{'1', 3, -24576}, {'2', 4, -32768}, {'3', 5, 24576},
                                             {'4', 2, -16384}, {'6', 6, 16384},  {'7', 1, -8192},
                                             {'8', 0, 0},      {'9', 7, 8192}};

// The status report's text by AI state 0..68.
constexpr std::array<uint8_t, AiStateCount> kStatusTexts = {
    122, 122, 122, 146, 146, 146, 146, 125, 126, 125,  // 0-9
    127, 128, 128, 129, 130, 127, 128, 129, 128, 131,  // 10-19
    132, 127, 128, 129, 132, 127, 128, 129, 133, 133,  // 20-29
    133, 134, 133, 135, 133, 136, 137, 152, 152, 137,  // 30-39
    138, 137, 139, 140, 150, 141, 141, 141, 141, 142,  // 40-49
    143, 144, 145, 144, 141, 122, 146, 146, 147, 148,  // 50-59
    124, 124, 146, 146, 150, 149, 151, 122, 133,       // 60-68
};

// ------------------------------------------------------------------ helpers

bool Playback() { return FilmPlayback != 0; }

// Slot index of the player's craft in the object table; every "is this the player" test here
// compares against it.
uint16_t PlayerIndex() { return PlayerRefs.slotIndex; }

// A null slot and a slot with object type 0 both count as empty.
bool InUse(const ObjectSlot* slot) { return slot != nullptr && slot->objectType != 0; }

// True only while the player's own cockpit is on screen. Cockpit art changes only then; other
// views still get the new offsets.
bool PlayerCockpitShown() { return FlightView.externalView == 0 && FlightView.viewObjectId == PlayerIndex(); }

void Click() { PlayObjectSound(kClickSound, NoObject); }

// Both replies write their parameters before ShowMessage, which builds the text from them.
void ReplyAbsent(uint16_t name) {
    MessageParams[0] = name;
    ShowMessage(kSystemAbsentMessage);
}

void ReplyDamaged(uint16_t name) {
    MessageParams[0] = name;
    MessageParams[1] = kDamagedWord;
    ShowMessage(kDamagedMessage);
}

// Present and working; else the reply that says which.
bool SystemReady(const CraftState& craft, uint16_t bit, uint16_t name) {
    if ((craft.primaryPresent & bit) == 0) {
        ReplyAbsent(name);
        return false;
    }
    if ((craft.primaryWorking & bit) == 0) {
        ReplyDamaged(name);
        return false;
    }
    return true;
}

bool Working(const CraftState& craft, uint16_t bit) { return (craft.primaryWorking & bit) != 0; }

// Whether the player flies the craft type with the boost and the large
// shield units.
bool FliesBoostCraft(const CraftState& craft) { return craft.craftType == GetCraftTypeIndex(kBoostCraftObjectType); }

// May return null; callers fall back to 0 for any field they read from the type row.
const CraftTypeRow* TypeOf(const CraftState& craft) { return GetCraftType(craft.craftType); }

void ResetViewOffsets() {
    FlightView.viewPitchOffset = 0;
    FlightView.viewTurnOffset = 0;
}

void SaveView() {
    SavedCockpitView = CockpitView.current;
    SavedViewPitchOffset = FlightView.viewPitchOffset;
    SavedViewTurnOffset = FlightView.viewTurnOffset;
}

// Back in the player's cockpit, forward view.
void BackToCockpit() {
    // Clears the target, external and chase modes, points the camera at the player, selects view 0
    // and zeroes the offsets.
    FlightView.targetView = 0;
    FlightView.externalView = 0;
    FlightView.chaseLag = 0;
    FlightView.viewObjectId = PlayerIndex();
    SelectCockpitView(0);
    ResetViewOffsets();
}

// Used by the four fixed throttle keys; word picks the wording of kThrottleMessage.
void SetThrottle(CraftState& craft, Frac16 throttle, uint16_t word) {
    craft.throttle = throttle;
    Click();
    MessageParams[0] = word;
    ShowMessage(kThrottleMessage);
}

void StepThrottle(CraftState& craft, int32_t step) {
    // The sum is taken in 32 bits and clamped, so it saturates instead of wrapping: 0xF900 + 0x800
    // gives 0xFFFF, and 0x0400 - 0x800 gives 0.
    craft.throttle = static_cast<Frac16>(std::clamp<int32_t>(int32_t{craft.throttle} + step, 0, 0xFFFF));
    Click();
}

// ------------------------------------------------------------------ speed and energy

void MatchTargetSpeed(CraftState& player) {
    // Sets the throttle so the player's top speed times the throttle fraction equals the target's
    // speed. Static objects get throttle 0 and other non-craft ids get full throttle. Both checks
    // come before GetObjectSlot is reached.
    const uint16_t target = CurrentTarget;
    if (target == NoObject) return;
    if (target >= StaticIdBase) {
        player.throttle = 0;
        return;
    }
    if (target >= CraftSlotCount) {
        player.throttle = 0xFFFF;
        return;
    }
    const ObjectSlot* slot = GetObjectSlot(target);
    if (slot == nullptr) return;
    const uint16_t speed = slot->speed;
    const int32_t cruise = player.cruiseSpeed;
    // n is 6 minus the three power settings, and each step of n moves top speed by FracMul16 of
    // cruise with 0x2000. With all three settings at 2, n is 0 and top equals cruise.
    const int32_t n = 6 - (int32_t{player.shieldPower} + player.laserPower + player.beamPower);
    const int32_t top = n >= 0 ? cruise + FracMul16(Wrap16(cruise), Wrap16(n * 0x2000))
                               : cruise - FracMul16(Wrap16(cruise), Wrap16(-n * 0x2000));
    if (speed >= top) {
        player.throttle = 0xFFFF;
        ShowMessage(kTooFastMessage);
        return;
    }
    // The throttle is speed as a fraction of top; for example, half of top gives about 0x8000 if
    // RatioFrac16 returns a 16-bit fraction.
    player.throttle = RatioFrac16(speed, Wrap16(top));
    ShowMessage(kSpeedMatchedMessage);
}

// Shield points in one unit of laser charge.
int32_t ShieldUnit(const CraftState& craft) { return FliesBoostCraft(craft) ? 32 : 8; }

void AddToShields(CraftState& craft, int32_t points) {
    // Balance 0 feeds only the front shield, 2 only the rear, and any other value splits the
    // points in half (an odd count drops one point). Each shield saturates at 0xFFFF.
    auto add = [](uint16_t& shield, int32_t p) { shield = static_cast<uint16_t>(std::min(shield + p, 0xFFFF)); };
    switch (craft.shieldBalance) {
        case 0: add(craft.frontShield, points); break;
        case 2: add(craft.rearShield, points); break;
        default:
            add(craft.frontShield, points / 2);
            add(craft.rearShield, points / 2);
            break;
    }
}

// Moves laser charge into the shields. Need is the shortfall below ShieldLimit for the shields
// being fed, capped at kNeedMost and turned into whole units. For example, cap 400, front 300 and
// balance 0 give need 100 and 12 units at 8 points each.
void LasersToShields(CraftState& craft) {
    if (!SystemReady(craft, SystemShields, kShieldsName)) return;
    const int32_t cap = ShieldLimit(PlayerIndex());
    int32_t need = 0;
    switch (craft.shieldBalance) {
        case 0: need = cap - craft.frontShield; break;
        case 2: need = cap - craft.rearShield; break;
        default:
            need = (cap - craft.frontShield) + (cap - craft.rearShield);
            if (need < 0) need = kNeedMost;
            break;
    }
    need = std::min(need, kNeedMost);
    const int32_t unit = ShieldUnit(craft);
    int32_t units = need / unit;
    if (units == 0) return;
    // Mounts are visited round robin for at most kMeterSteps steps. An empty mount is skipped but
    // still uses a step, so with every mount empty the loop ends after 100 steps and moves
    // nothing.
    const uint16_t mounts = std::min<uint16_t>(craft.totalLaserMounts, CraftMountCount);
    for (uint16_t step = 0; step < kMeterSteps && units > 0 && mounts != 0; ++step) {
        WeaponMount& mount = craft.mounts[step % mounts];
        if (mount.charge == 0) continue;
        --mount.charge;
        --units;
        AddToShields(craft, unit);
    }
    // The click and message come even when no charge was moved.
    Click();
    ShowMessage(kLasersToShieldsMessage);
}

// Moves shield energy into laser charge. Need is the total shortfall of the mounts below 127,
// clamped to 0..100 units and converted to shield points. Each shield can give only what it holds.
void ShieldsToLasers(CraftState& craft) {
    if ((craft.primaryPresent & SystemShields) == 0) {
        ReplyAbsent(kShieldsName);  // a damaged shield system still gives its energy
        return;
    }
    const uint16_t mounts = std::min<uint16_t>(craft.totalLaserMounts, CraftMountCount);
    int32_t need = 0;
    for (uint16_t m = 0; m < mounts; ++m) need += 127 - craft.mounts[m].charge;
    need = std::clamp<int32_t>(need, 0, kMeterSteps);
    const int32_t unit = ShieldUnit(craft);
    // Example: two mounts at 120 need 14 units, which is 112 points at 8 per unit. With balance 1
    // that asks 56 from each side; with front 40 and rear 200 it takes 40 + 56 = 96 points, which
    // is 12 units, so each mount gains 6.
    const int32_t amount = need * unit;
    int32_t front = 0;
    int32_t rear = 0;
    switch (craft.shieldBalance) {
        case 0: front = std::min<int32_t>(amount, craft.frontShield); break;
        case 2: rear = std::min<int32_t>(amount, craft.rearShield); break;
        default:
            front = std::min<int32_t>(amount / 2, craft.frontShield);
            rear = std::min<int32_t>(amount / 2, craft.rearShield);
            break;
    }
    int32_t units = (front + rear) / unit;
    if (units == 0) return;
    craft.frontShield = static_cast<uint16_t>(craft.frontShield - front);
    craft.rearShield = static_cast<uint16_t>(craft.rearShield - rear);
    // Each step adds one charge to the next mount in turn, up to 127. A step counts against units
    // even when that mount is already full.
    for (uint16_t step = 0; step < kMeterSteps && units > 0 && mounts != 0; ++step, --units) {
        WeaponMount& mount = craft.mounts[step % mounts];
        if (mount.charge < 127) ++mount.charge;
    }
    Click();
    ShowMessage(kShieldsToLasersMessage);
}

void StepShieldBalance(CraftState& craft) {
    if (!SystemReady(craft, SystemShields, kShieldsName)) return;
    // Cycles 0, 1, 2, 0. At 0 and 2 MoveShieldEnergy shifts energy toward the chosen side. At 1
    // the total is shared out: front gets FracMul32 of the total with 0x8000 and rear gets the
    // rest, so the sum does not change.
    craft.shieldBalance = craft.shieldBalance >= 2 ? 0 : static_cast<uint8_t>(craft.shieldBalance + 1);
    switch (craft.shieldBalance) {
        case 0: MoveShieldEnergy(0, 1); break;
        case 2: MoveShieldEnergy(1, 0); break;
        default: {
            const uint32_t total = uint32_t{craft.frontShield} + craft.rearShield;
            if (total > 0) {
                craft.frontShield = static_cast<uint16_t>(FracMul32(total, 0x8000));
                craft.rearShield = static_cast<uint16_t>(total - craft.frontShield);
            }
            break;
        }
    }
    // The balance picks the word: kBalanceWord + 0, 1 or 2.
    MessageParams[0] = static_cast<uint16_t>(kBalanceWord + craft.shieldBalance);
    ShowMessage(kShieldBalanceMessage);
    Click();
}

// The power keys: the setting steps through 0..4.
uint8_t NextPower(uint8_t setting) { return static_cast<uint8_t>((setting + 1) % 5); }

void ShowPower(uint16_t message, uint8_t setting) {
    MessageParams[0] = static_cast<uint16_t>(kPowerWord + setting);
    ShowMessage(message);
}

// Beam power only changes when the beam system is present and working.
void StepBeamPower(CraftState& craft) {
    if (!SystemReady(craft, SystemBeam, kBeamName)) return;
    craft.beamPower = NextPower(craft.beamPower);
    ShowPower(kBeamPowerMessage, craft.beamPower);
    Click();
}

void StepLaserPower(CraftState& craft) {
    // Laser power steps even when recharge is damaged; only the reply changes to the damaged one.
    craft.laserPower = NextPower(craft.laserPower);
    if (Working(craft, SystemLaserRecharge)) {
        ShowPower(kLaserPowerMessage, craft.laserPower);
    } else {
        ReplyDamaged(kLaserName);
    }
    Click();
}

void StepShieldPower(CraftState& craft) {
    if (!SystemReady(craft, SystemShields, kShieldsName)) return;
    craft.shieldPower = NextPower(craft.shieldPower);
    ShowPower(kShieldPowerMessage, craft.shieldPower);
    Click();
}

// Bit 0x80 of beamFlags is the beam's on switch. The message names the beam through kBeamWord +
// beamKind. No click sound plays here.
void SwitchBeam(CraftState& craft) {
    if (!SystemReady(craft, SystemBeam, kBeamName)) return;
    craft.beamFlags = static_cast<uint8_t>(craft.beamFlags ^ 0x80);
    MessageParams[0] = static_cast<uint16_t>(kBeamWord + craft.beamKind);
    ShowMessage((craft.beamFlags & 0x80) != 0 ? kBeamOnMessage : kBeamOffMessage);
}

// boostSwitch 0 means boost on and 0xFFFF means off; XOR flips between them. Turning it on needs
// at least one laser mount holding charge, else the switch goes back to off and
// kNoBoostChargeMessage is shown.
void SwitchBoost(CraftState& craft) {
    if (!FliesBoostCraft(craft)) return;
    craft.boostSwitch = static_cast<uint16_t>(craft.boostSwitch ^ 0xFFFF);
    if (craft.boostSwitch != 0) {
        ShowMessage(kBoostOffMessage);
        PlayObjectSound(kBoostOffSound, NoObject);
        return;
    }
    const uint16_t mounts = std::min<uint16_t>(craft.totalLaserMounts, CraftMountCount);
    const bool charged = std::any_of(craft.mounts, craft.mounts + mounts, [](const WeaponMount& m) { return m.charge > 0; });
    if (charged) {
        ShowMessage(kBoostOnMessage);
        PlayObjectSound(kBoostOnSound, NoObject);
    } else {
        craft.boostSwitch = 0xFFFF;
        ShowMessage(kNoBoostChargeMessage);
    }
}

// ------------------------------------------------------------------ weapons

void NextWeaponGroup(CraftState& craft) {
    // Advances through the laser groups and then the warhead groups. Passing the last group of one
    // kind switches to the other kind only if it has groups; either way the group wraps to 0.
    // Laser mode with 2 groups and 1 warhead group goes 0, 1, then warhead 0.
    uint8_t group = static_cast<uint8_t>(PlayerWeaponGroup + 1);
    if (PlayerWarheadMode == 0) {
        if (group >= craft.laserGroupCount) {
            if (craft.warheadGroupCount > 0) PlayerWarheadMode = 1;
            group = 0;
        }
    } else if (group >= craft.warheadGroupCount) {
        if (craft.laserGroupCount > 0) PlayerWarheadMode = 0;
        group = 0;
    }
    PlayerWeaponGroup = group;
    // Set once here because both damaged replies below use it.
    MessageParams[1] = kDamagedWord;
    // Messages and warheadKind use a group index clamped to 0 or 1, so any higher group reports as
    // group 1.
    const uint8_t g = std::min<uint8_t>(group, 1);
    if (PlayerWarheadMode == 0) {
        if (Working(craft, SystemLaserRecharge)) {
            ShowMessage(static_cast<uint16_t>(kLaserSelectedMessage + g));
        } else {
            MessageParams[0] = static_cast<uint16_t>(kLaserName + g);
            ShowMessage(kDamagedMessage);
        }
    } else if (Working(craft, SystemLauncher)) {
        MessageParams[0] = GetWeaponMessage(craft.warheadKind[g]);
        ShowMessage(kWarheadSelectedMessage);
    } else {
        MessageParams[0] = kLauncherName;
        ShowMessage(kDamagedMessage);
    }
    Click();
}

// Only groups 0 and 1 have fire settings. For lasers, a group with one mount has no modes;
// otherwise the mode cycles 1, 2, 3, 1, and mode 2 is skipped unless the group has exactly 4
// mounts, so two mounts go 1, 3, 1.
void NextFireMode(CraftState& craft) {
    const uint8_t g = PlayerWeaponGroup;
    if (g > 1) return;
    if (PlayerWarheadMode == 0) {
        const CraftTypeRow* type = TypeOf(craft);
        const uint8_t mounts = type != nullptr ? type->laserMountCount[g] : 0;
        if (mounts != 1) {
            uint8_t mode = static_cast<uint8_t>(craft.fireMode[g] + 1);
            if (mode == 2 && mounts != 4) mode = 3;
            if (mode > 3) mode = 1;
            craft.fireMode[g] = mode;
            // Firing restarts from the group's first mount after a mode change.
            craft.currentMount[g] = type != nullptr ? type->firstLaserMount[g] : 0;
            ShowMessage(static_cast<uint16_t>(kFireModeMessage + mode));
        }
    } else {
        // For warheads, bit 1 of fireSide flips. The message offset is fireSide without its top
        // bit, shifted down one.
        craft.fireSide[g] = static_cast<uint8_t>(craft.fireSide[g] ^ 2);
        MessageParams[0] = GetWeaponMessage(craft.warheadKind[g]);
        ShowMessage(static_cast<uint16_t>(kFireSideMessage + ((craft.fireSide[g] & 0x7F) >> 1)));
    }
    // The click sounds even when a single-mount group leaves the mode unchanged.
    Click();
}

// ------------------------------------------------------------------ targets

// The target craft's next (+1) or previous (-1) component that is intact and
// selectable; the search ends where it started when none is.
void StepTargetComponent(int16_t step) {
    const uint16_t target = CurrentTarget;
    const ObjectSlot* slot = target < CraftSlotCount ? GetObjectSlot(target) : nullptr;
    // SelectShape must succeed before CurrentPartCount and IsPrimaryComponent, because both read
    // the selected shape's part records.
    if (!InUse(slot) || !SelectShape(slot->objectType)) return;
    const uint16_t count = CurrentPartCount();
    if (count == 0) return;
    const CraftState& craft = CraftStates[target];
    uint16_t part = PlayerTargetComponent;
    for (uint16_t n = 0; n < count; ++n) {
        // Example with count 5: stepping +1 from part 4 wraps to 0, and stepping -1 from 0, or
        // from a stale index above the count, goes to 4.
        part = step > 0 ? static_cast<uint16_t>(part + 1 >= count ? 0 : part + 1)
                        : static_cast<uint16_t>(part == 0 || part > count ? count - 1 : part - 1);
        // Parts at or beyond CraftComponentCount have no damage entry and count as intact.
        const bool intact = part >= CraftComponentCount || craft.componentState[part] == 0;
        if (intact && IsPrimaryComponent(part) != 0) break;
    }
    PlayerTargetComponent = part;
}

// The nearest enemy: craft first, then the armed static objects.
uint16_t NearestEnemy(const ObjectSlot& player) {
    uint16_t nearest = NoObject;
    uint32_t nearestDistance = 0;
    // The first candidate is taken, and later ones replace it only when strictly closer. Ties
    // therefore keep the earlier slot, and craft win ties against static objects.
    auto consider = [&](uint16_t id) {
        const uint32_t d = GetObjectDistance(PlayerIndex(), id).distance;
        if (nearest == NoObject || d < nearestDistance) {
            nearest = id;
            nearestDistance = d;
        }
    };
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& s = ObjectTable[slot];
        const CraftState& craft = CraftStates[slot];
        // Skips empty slots, the player, and anything on the player's side.
        if (!InUse(&s) || slot == PlayerIndex() || s.iff == player.iff) continue;
        // For iff 2, 3 and 5, a craft is a candidate only when the mission side name for that iff
        // starts with '1'.
        if ((s.iff == 2 || s.iff == 3 || s.iff == 5) && Mission.header.sideNames[s.iff - 2][0] != '1') continue;
        if (s.slotClass >= 3 && s.slotClass <= 5) continue;
        // A craft with no working primary systems, or with a status other than 0 or 6, is passed
        // over.
        if (craft.primaryWorking == 0 || (craft.status != 0 && craft.status != 6)) continue;
        consider(slot);
    }
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        const StaticObject& o = StaticObjects[n];
        const FlightGroup* group = GetFlightGroup(o.flightGroup);
        // Static objects count only with slotClass 8, nonzero strength, and a flight group on
        // another side.
        if (o.objectType == 0 || o.slotClass != 8 || o.strength == 0) continue;
        if (group == nullptr || group->iff == player.iff) continue;
        consider(static_cast<uint16_t>(StaticIdBase + n));
    }
    return nearest;
}

// The craft leading a group that arrived last (the smallest age).
uint16_t NewestGroupLeader() {
    uint16_t newest = NoObject;
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& s = ObjectTable[slot];
        const CraftState& craft = CraftStates[slot];
        // A leader value of 0xFF marks a craft that leads its own group. Only statuses 0, 2 and 6
        // qualify, and on equal age the lower slot is kept.
        if (!InUse(&s) || slot == PlayerIndex() || craft.leader != 0xFF) continue;
        if (craft.status != 0 && craft.status != 2 && craft.status != 6) continue;
        if (newest == NoObject || s.age < ObjectTable[newest].age) newest = slot;
    }
    return newest;
}

// Selects a stored id only if it still names a live craft slot or a static object; otherwise
// nothing happens and the entry stays as it is.
void RecallTarget(uint16_t k) {
    const uint16_t id = StoredTargets[k];
    if (id == NoObject) return;
    const ObjectSlot* slot = GetObjectSlot(id);
    const StaticObject* object = GetStaticObjectById(id);
    if (InUse(slot) || (object != nullptr && object->objectType != 0)) SelectTarget(id);
}

void StoreTarget(uint16_t k) {
    // With no current target the entry keeps its old id, but the click still sounds.
    if (CurrentTarget != NoObject) StoredTargets[k] = CurrentTarget;
    Click();
}

void ClearTarget() {
    CurrentTarget = NoObject;
    // The camera returns to the cockpit only when the target view was on and no film is playing
    // back.
    if (Playback() || FlightView.targetView == 0) return;
    BackToCockpit();
    TargetMarkWord = 0;
    ForgetTargetCameraReadout();
}

// ------------------------------------------------------------------ orders

// The target craft's AI re-entered in its (new) state.
void ReenterAi(uint16_t slot) {
    // SetAiContext must come first, since EnterAiState works on the craft in the current AI
    // context.
    SetAiContext(slot);
    EnterAiState();
}

void OrderTarget(uint16_t key) {
    // CanOrderTarget gates every order; on refusal nothing about the target changes.
    if (CanOrderTarget() == 0) {
        ShowMessage(kOrderRefusedMessage);
        return;
    }
    const uint16_t target = CurrentTarget;
    CraftState& craft = CraftStates[target];
    const bool large = ObjectTable[target].slotClass == 4;
    auto report = [&](uint16_t text) { ReportCraftOrGroup(target, &craft, text, 0); };
    switch (key) {
        case 'H':
            // The order is reported even when the craft was already heading home, but abortFlag
            // and the state are only set on a change.
            if (craft.aiState != kAiStateGoHome && craft.aiState != kAiStateGoHomeLarge) {
                craft.abortFlag = 1;
                craft.aiState = large ? kAiStateGoHomeLarge : kAiStateGoHome;
                ReenterAi(target);
            }
            report(kGoHomeWord);
            break;
        case 'W':
            // The current state is kept in heldState so 'G' and 'E' can restore it. Hold, 51 and
            // 52 are not replaced, so a second 'W' never overwrites heldState.
            if (craft.aiState != AiStateHold && craft.aiState != 51 && craft.aiState != 52) {
                craft.heldState = craft.aiState;
                craft.aiState = large ? kAiStateWaitLarge : AiStateHold;
                ReenterAi(target);
                report(kWaitWord);
            }
            break;
        case 'G':
            if (craft.aiState == AiStateHold) {
                craft.aiState = craft.heldState;
                ReenterAi(target);
                report(kGoAheadWord);
            }
            break;
        // Reached by 'E' and by any other key passed in. It resumes a held craft, cancels its
        // commanded target, and always reports.
        default:  // 'E'
            if (craft.aiState == AiStateHold) {
                craft.aiState = craft.heldState;
                ReenterAi(target);
            }
            craft.commandedTarget = CancelledCommand;
            report(kCancelWord);
            break;
    }
}

void CallTargetToPlayer(CraftState& player) {
    const uint16_t target = CurrentTarget;
    const ObjectSlot* slot = target < CraftSlotCount ? GetObjectSlot(target) : nullptr;
    if (!InUse(slot)) return;
    CraftState& craft = CraftStates[target];
    SetAiContext(target);
    // SetAiContext comes first because MatchesOrderTargets reads the context. The target must
    // already be in the come-to-me state; then it is pointed at the player and the player's
    // throttle is cut to 0.
    if (craft.aiState != kAiStateComeToMe || MatchesOrderTargets(PlayerIndex()) == 0) return;
    craft.commandedTarget = PlayerIndex();
    player.throttle = 0;
    ReportCraftOrGroup(target, &craft, kComeToMeWord, 0);
}

void ReportTargetStatus() {
    const uint16_t target = CurrentTarget;
    const ObjectSlot* slot = target < CraftSlotCount ? GetObjectSlot(target) : nullptr;
    // Only in-use craft with iff 1 answer. kStatusTexts supplies the note for the craft's AI
    // state, and states past the table give no report.
    if (!InUse(slot) || slot->iff != 1) return;
    const CraftState& craft = CraftStates[target];
    if (craft.aiState >= kStatusTexts.size()) return;
    ReportCraftNote(target, &craft, kStatusTexts[craft.aiState]);
}

// ------------------------------------------------------------------ prompts

void AnswerPrompt() {
    // Space answers whichever prompt WarningState holds; with none pending it does nothing.
    switch (WarningState) {
        case kWarningWarhead:
            // Targets the craft named by the warhead warning, moves the target camera to it unless
            // a film is playing, and clears the lock state and the player's lock timer.
            CurrentTarget = WarningSlot;
            if (!Playback() && FlightView.targetView != 0) FlightView.viewObjectId = WarningSlot;
            LockState = 0;
            if (CraftState* player = PlayerCraftState(); player != nullptr) player->lockTimer = 0;
            ShowMessage(kWarheadTargetedMessage);
            WarningState = 0;
            break;
        case kWarningLeave:
            // Ends the mission with state 3. WarningState is left as it is.
            MissionOver = 1;
            MissionState = 3;
            break;
        case kWarningReinforcements:
            ReinforcementsRequested = 1;
            ShowMessage(kReinforcementsComingMessage);
            WarningState = 0;
            // The three speech clips play in this order after the confirmation message.
            PlaySpeechClip(102);
            PlaySpeechClip(103);
            PlaySpeechClip(104);
            break;
        default: break;
    }
}

bool ReinforcementsExist() {
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        const FlightGroup* group = GetFlightGroup(g);
        if (group == nullptr) continue;
        if (group->arrival[0].condition == kReinforcementCondition ||
            group->arrival[1].condition == kReinforcementCondition)
            return true;
    }
    return false;
}

void AskForReinforcements() {
    if (WarningState != 0) return;
    const bool exist = ReinforcementsExist();
    // With no reinforcement groups, or after a request was confirmed, the reply comes at once with
    // clips 102, 103 and 105 and no prompt. Otherwise the prompt is raised and timed, and Space
    // confirms it.
    if (!exist || ReinforcementsRequested != 0) {
        ShowMessage(exist ? kReinforcementsCalledMessage : kNoReinforcementsMessage);
        PlaySpeechClip(102);
        PlaySpeechClip(103);
        PlaySpeechClip(105);
        return;
    }
    ShowMessage(kReinforcementPrompt);
    GeneralTimers[kPromptTimer] = kPromptTicks;
    WarningState = kWarningReinforcements;
}

void PromptToLeave() {
    // Ignored while any prompt is pending, so one prompt never replaces another.
    if (WarningState != 0) return;
    ShowMessage(kLeavePrompt);
    WarningState = kWarningLeave;
    GeneralTimers[kPromptTimer] = kPromptTicks;
}

// ------------------------------------------------------------------ hyperspace and leaving

bool InterdictorPresent(const ObjectSlot& player) {
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& s = ObjectTable[slot];
        // Any hostile craft slot holding the interdictor type blocks the jump; this only compares
        // types, not whether the slot is in use.
        if (s.objectType == kInterdictorObjectType && s.iff != player.iff) return true;
    }
    return false;
}

void StartJump() {
    PlayMusicSting(kJumpSting);
    ClearMessageQueue();
    ShowMessage(kJumpMessage);
    FlightView.targetView = 0;
    // Phase 1 with HyperspaceAbortAllowed lets the next 'h' abort the jump in HandleFlightKey. The
    // camera is also reset to the player's forward cockpit view.
    HyperspacePhase = 1;
    HyperspaceAbortAllowed = 1;
    FlightView.externalView = 0;
    FlightView.viewObjectId = PlayerIndex();
    FlightView.chaseLag = 0;
    SelectCockpitView(0);
    ResetViewOffsets();
    HyperspaceTimer = 0;
    Click();
}

// The last craft in slot order of flight group `group`; 0xFFFF none.
uint16_t LastCraftOfGroup(uint8_t group) {
    uint16_t last = NoObject;
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot)
        if (InUse(&ObjectTable[slot]) && ObjectTable[slot].flightGroup == group) last = slot;
    return last;
}

// Without a hyperdrive: where to go for the pick-up.
void NameDepartureMotherships(const ObjectSlot& player) {
    const FlightGroup* group = GetFlightGroup(player.flightGroup);
    if (group == nullptr) return;
    // Up to two motherships are named, first the departure one and then the other one. Names fill
    // message slots in that order, and the message chosen depends on how many were found; with
    // none, nothing is shown.
    const uint16_t first = group->departsToMothership != 0 ? LastCraftOfGroup(group->departureMothership) : NoObject;
    const uint16_t second = group->otherMothershipFlag != 0 ? LastCraftOfGroup(group->otherMothership) : NoObject;
    char name[kMessageTextSize];
    uint16_t named = 0;
    for (uint16_t id : {first, second}) {
        if (id == NoObject) continue;
        GetObjectName(id, 1, name, sizeof name);
        SetMessageName(named++, name);
    }
    if (named == 2) ShowMessage(kPickUpTwoMessage);
    if (named == 1) ShowMessage(kPickUpOneMessage);
}

// The order of checks matters. A missing hyperdrive points the player to the pick-up, training
// flights end at once, then a damaged drive and a hostile interdictor each refuse the jump.
void HyperspaceKey(CraftState& craft, const ObjectSlot& player) {
    if ((craft.primaryPresent & SystemHyperdrive) == 0) {
        NameDepartureMotherships(player);
        return;
    }
    if (TrainingFlight != 0) {
        MissionOver = 1;
        MissionState = 3;
        return;
    }
    if (!Working(craft, SystemHyperdrive)) {
        ReplyDamaged(kHyperdriveName);
        return;
    }
    if (InterdictorPresent(player)) {
        ShowMessage(kInterdictedMessage);
        return;
    }
    StartJump();
}

void Eject(CraftState& craft, ObjectSlot& player) {
    // In a training flight, ejecting just ends the mission with state 3.
    if (TrainingFlight != 0) {
        MissionOver = 1;
        MissionState = 3;
        return;
    }
    // Ejection asks the working mask only: a craft without the system gets
    // the damaged reply too.
    if (!Working(craft, SystemEjection)) {
        ReplyDamaged(kEjectionName);
        return;
    }
    // No ejection during a jump or during film playback.
    if (HyperspacePhase != 0 || Playback()) return;
    // Whether the player can be rescued picks mission state 2 or 1 and the arguments passed to
    // ScoreMission.
    if (CanBeRescued(PlayerIndex()) != 0) {
        MissionState = 2;
        ScoreMission(0, 1);
    } else {
        MissionState = 1;
        ScoreMission(1, 1);
    }
    StartEjectSequence();
    // The abandoned craft tumbles for 3 to 6 seconds.
    const uint16_t r = GetRandom();
    // The high byte is 0x20 plus six random bits (0x20..0x5F) and the low byte is random. The
    // value is halved until it is within the type's spinLimit: 0x4A37 with limit 0x1000 goes
    // 0x251B, 0x128D, 0x0946. A limit of 0 ends at 0.
    uint16_t spin = static_cast<uint16_t>((0x20 + ((r >> 8) & 0x3F)) << 8 | (r & 0xFF));
    const CraftTypeRow* type = TypeOf(craft);
    const uint16_t limit = type != nullptr ? type->spinLimit : 0;
    while (spin > limit) spin = static_cast<uint16_t>(spin >> 1);
    player.spin = static_cast<int16_t>(spin);
    craft.status = 3;
    const uint16_t seconds = GetRandom();
    player.lifetime = static_cast<uint16_t>(((seconds & 3) + 3) * FlightTicksPerSecond);
}

// ------------------------------------------------------------------ views

void Look(const LookDirection& look) {
    // The cockpit art switches only in the player's cockpit; the pitch and turn offsets are set in
    // every view.
    if (PlayerCockpitShown()) SelectCockpitView(static_cast<uint16_t>(look.view + UpLookFlag));
    FlightView.viewPitchOffset = static_cast<uint16_t>(UpLookFlag * 1024);
    FlightView.viewTurnOffset = static_cast<uint16_t>(look.turn);
}

void ToggleUpLook() {
    // In the player's cockpit, views kUpView and up have no raised form, so the key is ignored
    // there.
    if (CockpitView.current >= kUpView && FlightView.externalView == 0) return;
    UpLookFlag = static_cast<uint8_t>(UpLookFlag ^ kRaisedViews);
    FlightView.viewPitchOffset = static_cast<uint16_t>(UpLookFlag * 1024);
    // XOR with kRaisedViews on the current view keeps the look direction and only switches between
    // level and raised.
    if (PlayerCockpitShown()) SelectCockpitView(static_cast<uint16_t>(CockpitView.current ^ kRaisedViews));
}

void LookUp() {
    FlightView.viewTurnOffset = 0;
    // 0x4000 is the pitch offset for looking straight up, with the turn reset.
    FlightView.viewPitchOffset = 0x4000;
    if (PlayerCockpitShown()) SelectCockpitView(kUpView);
}

void ToggleSecondForwardView() {
    if (PlayerCockpitShown()) SelectCockpitView(CockpitView.current == kSecondForwardView ? 0 : kSecondForwardView);
    ResetViewOffsets();
}

void ToggleExternalView() {
    // Ignored in the target view. The view is saved only when the camera leaves the player's own
    // cockpit.
    if (FlightView.targetView != 0) return;
    FlightView.externalView = FlightView.externalView != 0 ? 0 : 1;
    if (FlightView.externalView != 0 && FlightView.viewObjectId == PlayerIndex()) SaveView();
    ApplyCameraMode();
}

void ToggleTargetView() {
    // When the target view is already on, the key returns to the forward cockpit view and drops
    // the mark and the target camera readout.
    if (FlightView.targetView != 0) {
        FlightView.targetView = 0;
        TargetMarkWord = 0;
        FlightView.externalView = 0;
        FlightView.chaseLag = 0;
        FlightView.viewObjectId = PlayerIndex();
        ForgetTargetCameraReadout();
        SelectCockpitView(0);
        ResetViewOffsets();
        return;
    }
    if (CurrentTarget == NoObject) {
        ShowMessage(kNoTargetMessage);
        return;
    }
    // The cockpit view is saved only when leaving the cockpit, not when switching from another
    // external view.
    if (FlightView.externalView == 0) SaveView();
    FlightView.externalView = 1;
    FlightView.targetView = 1;
    FlightView.viewObjectId = CurrentTarget;
    TargetMarkWord = kTargetViewMark;
    ApplyCameraMode();
}

// The next warhead of the player's in flight after the one viewed.
void FollowWarheads() {
    if (FlightView.targetView != 0) return;
    const bool playerViewed = FlightView.viewObjectId == PlayerIndex();
    // The search starts just after the object being viewed, or at the first projectile slot when
    // viewing the player. Ids wrap inside the projectile range, so the ProjectileInfoCount tries
    // visit each slot once.
    uint16_t id = playerViewed ? static_cast<uint16_t>(ProjectileSlotFirst - 1) : FlightView.viewObjectId;
    for (uint16_t n = 0; n < ProjectileInfoCount; ++n) {
        id = id + 1 < ProjectileSlotFirst || id + 1 >= ProjectileSlotFirst + ProjectileInfoCount
                 ? ProjectileSlotFirst
                 : static_cast<uint16_t>(id + 1);
        const ObjectSlot& s = ObjectTable[id];
        // The objectType bound check must come before indexing WarheadKind. Only warheads
        // (slotClass 6, nonzero kind) fired by the player qualify.
        if (s.objectType == 0 || s.objectType >= ObjectTypeCount || s.slotClass != 6 || WarheadKind[s.objectType] == 0 ||
            s.ownerSlot != PlayerIndex())
            continue;
        // When the camera leaves the player, external mode is cleared and the view is saved. With
        // no warhead found, the camera stays where it was.
        if (playerViewed) {
            FlightView.externalView = 0;
            SaveView();
        }
        FlightView.viewObjectId = id;
        ApplyCameraMode();
        return;
    }
}

void StepChaseLag() {
    // Chase lag only toggles in an external view; the click sounds either way.
    if (FlightView.externalView != 0) FlightView.chaseLag = FlightView.chaseLag != 0 ? 0 : 1;
    Click();
}

// ------------------------------------------------------------------ program switches

void StepFrameSkip() {
    // The factor doubles 1, 2, 4, and the step that would reach 8 (or a factor of 0) resets to 1
    // with the "off" message. The countdown restarts at the new factor.
    const uint16_t factor = static_cast<uint16_t>(FrameSkipFactor * 2);
    if (factor >= 8 || factor == 0) {
        FrameSkipFactor = 1;
        ShowMessage(kFrameSkipOffMessage);
    } else {
        FrameSkipFactor = static_cast<uint8_t>(factor);
        MessageParams[0] = factor;
        FrameSkipCountdown = static_cast<uint8_t>(factor);
        ShowMessage(kFrameSkipMessage);
    }
    Click();
}

void StepDetail() {
    // Cycles the preset 0..3 and applies it before the message names it.
    DetailPreset = static_cast<uint8_t>((DetailPreset + 1) % 4);
    ApplyDetailPreset(DetailPreset);
    MessageParams[0] = static_cast<uint16_t>(kDetailWord + DetailPreset);
    ShowMessage(kDetailMessage);
    Click();
}

void SwitchMusic() {
    if (MusicUnmuted != 0) {
        KxSetMusicVolume(0);
        MusicUnmuted = 0;
        return;
    }
    // Unmuting restores the volume from the options rather than a remembered value.
    KxSetMusicVolume(OptionVolumeLevel(MusicVolume));
    MusicUnmuted = 1;
}

void SwitchEffects() {
    // Sound effects and voice are muted and unmuted together.
    if (EffectsUnmuted != 0) {
        KxSetSfxVolume(0);
        KxSetVoiceVolume(0);
        EffectsUnmuted = 0;
        return;
    }
    KxSetSfxVolume(OptionVolumeLevel(EffectsVolume));
    KxSetVoiceVolume(OptionVolumeLevel(VoiceVolume));
    EffectsUnmuted = 1;
}

void ToggleTargetMarker() {
    TargetIndicatorOn = static_cast<uint8_t>(TargetIndicatorOn ^ 1);
    MessageParams[0] = static_cast<uint16_t>(kMarkerWord + TargetIndicatorOn);
    ShowMessage(kMarkerMessage);
    Click();
}

// ------------------------------------------------------------------ dispatch

bool TrainingBlocked(uint16_t key) {
    // Target selection keys and the recall keys are blocked in training flights; HandleFlightKey
    // turns them into key 0.
    switch (key) {
        case 'a':
        case 'e':
        case 'r':
        case 't':
        case 'u':
        case 'y':
        case kKeyF5:
        case kKeyF5 + 1:
        case kKeyF5 + 2: return true;
        default: return false;
    }
}

// The view and camera keys, skipped during playback; false for any other
// key.
bool ViewKey(uint16_t key) {
    // During film playback these keys return true without acting, so the craft handlers never see
    // them.
    if (Playback()) {
        switch (key) {
            case '*':
            case kKeyF4:
            case '.':
            case '/':
            case kKeyF3:
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
            case 'z':
            case kFlightKeyF1:
            case kKeyF2: return true;
            default: return false;
        }
    }
    for (const LookDirection& look : kLookDirections) {
        if (look.key == key) {
            Look(look);
            return true;
        }
    }
    switch (key) {
        case '*':
        case kKeyF4: StepChaseLag(); return true;
        case '.': ToggleSecondForwardView(); return true;
        case '/':
        case kKeyF3: ToggleExternalView(); return true;
        case '0': ToggleUpLook(); return true;
        case '5': LookUp(); return true;
        case 'z': ToggleTargetView(); return true;
        case kFlightKeyF1: BackToCockpit(); return true;
        case kKeyF2: FollowWarheads(); return true;
        default: return false;
    }
}

// Carries out key `key`; the result of the information pages when it opened
// them, else 0.
int16_t DispatchKey(uint16_t key) {
    // View keys come first, then keys that need no craft. Only after that are the player slot and
    // craft state fetched, and if either is missing the remaining keys do nothing.
    if (ViewKey(key)) return 0;
    switch (key) {
        case kKeyAltT: StepFrameSkip(); return 0;
        case kKeyAltO: SaveFlightScreenshot(); return 0;
        case kKeyAltS: SwitchEffects(); return 0;
        case kKeyAltD: StepDetail(); return 0;
        case kKeyAltM: SwitchMusic(); return 0;
        case 'i': ToggleTargetMarker(); return 0;
        case 'o': ClearTarget(); return 0;
        case 'q': PromptToLeave(); return 0;
        case ' ': AnswerPrompt(); return 0;
        case 'S': AskForReinforcements(); return 0;
        case kFlightKeyEsc: return RunInfoPages(kOptionsPage);
        case 'Z': return RunInfoPages(kCommandPage);
        case 'd': return RunInfoPages(kDamagePage);
        case 'g': return RunInfoPages(kGoalsPage);
        case 'k': return RunInfoPages(kListPage);
        case 'l': return RunInfoPages(kLogPage);
        case 'm': return RunInfoPages(kMapPage);
        case kKeyShiftF5:
        case kKeyShiftF5 + 1:
        case kKeyShiftF5 + 2: StoreTarget(static_cast<uint16_t>(key - kKeyShiftF5)); return 0;
        case kKeyF5:
        case kKeyF5 + 1:
        case kKeyF5 + 2: RecallTarget(static_cast<uint16_t>(key - kKeyF5)); return 0;
        default: break;
    }

    ObjectSlot* player = PlayerSlot();
    CraftState* craft = PlayerCraftState();
    if (player == nullptr || craft == nullptr) return 0;
    // Target cycling starts from the current target, or from the previous target when none is
    // selected.
    const uint16_t f = CurrentTarget != NoObject ? CurrentTarget : PreviousTarget;
    switch (key) {
        case kFlightKeyLeft:
        case kFlightKeyRight: {
            // The roll step comes from the roll controller rate and is scaled by FrameTicks over
            // FlightTicksPerSecond, so one press rolls the same amount per second at any frame
            // rate. The right key subtracts a positive amount. orientStale marks the orientation
            // for recomputation.
            const int32_t rate = RatioFrac16(craft->rollController.rate, 0x3000) >> 1;
            const int32_t right = (0x3000 * rate) >> 15;
            const int32_t amount = key == kFlightKeyRight ? right : -right;
            player->roll = Wrap16(player->roll - AsInt16(MulDivSat(amount, FrameTicks, FlightTicksPerSecond)));
            player->orientStale = 1;
            break;
        }
        case 8: SetThrottle(*craft, 0xFFFF, kThrottleFullWord); break;
        case '[': SetThrottle(*craft, 0x5555, kThrottleThirdWord); break;
        case '\\': SetThrottle(*craft, 0, kThrottleZeroWord); break;
        case ']': SetThrottle(*craft, 0xAAAA, kThrottleTwoThirdsWord); break;
        case '+':
        case '=': StepThrottle(*craft, 0x800); break;
        case '-': StepThrottle(*craft, -0x800); break;
        case kFlightKeyEnter: MatchTargetSpeed(*craft); break;
        case '\'':
        case kKeyShiftF10: LasersToShields(*craft); break;
        case ';':
        case kKeyShiftF9: ShieldsToLasers(*craft); break;
        case 's': StepShieldBalance(*craft); break;
        case kKeyF8: StepBeamPower(*craft); break;
        case kKeyF9: StepLaserPower(*craft); break;
        case kKeyF10: StepShieldPower(*craft); break;
        case 'b': SwitchBeam(*craft); break;
        case 'n': SwitchBoost(*craft); break;
        case 'w': NextWeaponGroup(*craft); break;
        case 'x': NextFireMode(*craft); break;
        case ',': StepTargetComponent(1); break;
        case '<': StepTargetComponent(-1); break;
        case 't': SelectTarget(CycleTarget(f, 1)); break;
        case 'y': SelectTarget(CycleTarget(f, -1)); break;
        case 'a': SelectTarget(FindNearestAttacker(CurrentTarget)); break;
        case 'e': SelectTarget(FindNearestAttacker(PlayerIndex())); break;
        case 'r': SelectTarget(NearestEnemy(*player)); break;
        case 'u': SelectTarget(NewestGroupLeader()); break;
        case kKeyAlt1: SelectTarget(FindTargetInSights()); break;
        case 'A':
            if (CurrentTarget == NoObject) break;
            // Ordering an attack on the ignored target lifts the ignore first.
            if (CurrentTarget == IgnoreTarget) IgnoreTarget = NoObject;
            OrderWingmen(CurrentTarget, kAttackWord);
            break;
        case 'I':
            if (CurrentTarget == NoObject) break;
            IgnoreTarget = CurrentTarget;
            OrderWingmen(NoTarget, kIgnoreWord);
            break;
        case 'C':
            // Cover orders go only when something is attacking the player.
            if (const uint16_t a = FindNearestAttacker(PlayerIndex()); a != NoObject) OrderWingmen(a, kCoverWord);
            break;
        case 'E':
        case 'G':
        case 'H':
        case 'W': OrderTarget(key); break;
        case 'B': CallTargetToPlayer(*craft); break;
        case 'R': ReportTargetStatus(); break;
        case 'h': HyperspaceKey(*craft, *player); break;
        case kKeyAltE: Eject(*craft, *player); break;
        default: break;
    }
    return 0;
}

}  // namespace

// ------------------------------------------------------------------ public

void HandleFlightKey() {
    // While phase 1 allows an abort, 'h' cancels the jump. Any other key in any jump phase just
    // advances the jump sequence, and no other key is handled.
    if (HyperspacePhase == 1 && HyperspaceAbortAllowed != 0 && FlightKey == 'h') {
        ShowMessage(kJumpAbortedMessage);
        HyperspacePhase = 0;
        return;
    }
    if (HyperspacePhase != 0) {
        RunHyperspaceSequence();
        return;
    }
    ApplySmallDeadZone();
    // After the dead zone, stick pitch is doubled through AsInt16.
    StickPitch = AsInt16(2 * int32_t{StickPitch});
    // A command chosen in the wingman menu is carried out in the same frame.
    for (int n = 0; n < kMenuCommandsMost; ++n) {
        if (TrainingFlight != 0 && TrainingBlocked(FlightKey)) FlightKey = 0;
        if (DispatchKey(FlightKey) != kPagesCommand) break;
    }
    ApplyFlightControls();
}

// Reads the part records of CurrentShape, so the target's shape must be selected first. Kinds 18
// and 19 never count. Group 0 always counts, and group 1 counts unless its kind is 1. Otherwise
// only the first part with a given kind and group counts, so later duplicates give 0.
uint8_t IsPrimaryComponent(uint16_t part) {
    uint8_t* shape = CurrentShape.address;
    const uint8_t* record = shape != nullptr ? ShapePartRecord(shape, part) : nullptr;
    if (record == nullptr) return 0;
    const uint16_t kind = ShapeU16(record + shape_part::kKind);
    const uint16_t group = ShapeU16(record + shape_part::kGroup);
    if (kind == 18 || kind == 19) return 0;
    if (group == 0) return 1;
    if (group == 1 && kind != 1) return 1;
    for (uint16_t p = 0; p < part; ++p) {
        const uint8_t* other = ShapePartRecord(shape, p);
        // A missing earlier record ends the duplicate search, and the part counts as primary.
        if (other == nullptr) break;
        if (ShapeU16(other + shape_part::kKind) == kind && ShapeU16(other + shape_part::kGroup) == group) return 0;
    }
    return 1;
}

void ResetCockpitKeysState() {
    // Restores every file-scope global to its starting value, leaving all three stored targets
    // empty.
    UpLookFlag = 0;
    SavedCockpitView = 0;
    SavedViewPitchOffset = 0;
    SavedViewTurnOffset = 0;
    TargetMarkWord = 0;
    StoredTargets.fill(NoObject);
    ReinforcementsRequested = 0;
}
