/*
 * Plays a recorded film with a camera that follows an object or roams free, draws the camera
 * panel's text boxes, and can hand control to a live flight from the film's current moment.
 * RunFilmViewer loads the film and builds the panel through StartFilmViewer, then runs
 * RunFilmViewerLoop, which calls FilmViewerPass until FilmViewer.exit is set. Each pass reads keys
 * and buttons (HandleFilmKey, ApplyFilmInput, ApplyFilmButtons), then runs or redraws one frame
 * and holds it on screen, and refreshes the capacity figure and the status line's timer.
 * FilmCamera and FilmViewer hold the state shared by all of these. When 'S' sets takeControl,
 * FlyOnLive runs the live flight, and the film is then loaded and rewound again before the loop
 * restarts.
 */
#include "game/flight/filmview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightfile.h"
#include "game/flight/flightinput.h"
#include "game/flight/installnames.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/resources.h"
#include "game/flight/strings.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/orient.h"
#include "game/render/spanedge.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sound/effects.h"
#include "game/sound/kalix.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xtimer.h"

// Camera state: the followed and tracked ids, each with the type recorded when its label was
// drawn, plus distance, the free-camera flag, position and angles; zeroed by ResetFilmViewerState.
FilmCameraRecord FilmCamera;
// Viewer state: exit ends RunFilmViewerLoop, takeControl asks RunFilmViewer for a live flight, and
// the rest tracks what the panel currently shows.
FilmViewerRecord FilmViewer;

namespace {

// A text box of the panel: right and bottom exclusive.
struct PanelBox {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

// Each row has a label box and a status-word box; with exclusive edges, 139..212 gives a box 73
// pixels wide and 6 rows high.
constexpr PanelBox kFollowedLabelBox{139, 167, 212, 173};
constexpr PanelBox kFollowedStatusBox{241, 167, 280, 173};
constexpr PanelBox kTrackedLabelBox{139, 181, 212, 187};
constexpr PanelBox kTrackedStatusBox{241, 181, 280, 187};
constexpr PanelBox kNameBox{130, 150, 170, 156};
// The capacity figure's box; the number itself starts at x 117, two pixels inside the box.
constexpr PanelBox kCapacityBox{115, 150, 127, 156};
constexpr int16_t kCapacityTextX = 117;
constexpr PanelBox kStatusLineBox{0, 190, 320, 200};
// Cleared only when the viewer ends without taking control.
constexpr PanelBox kViewTextBox{14, 8, 306, 131};

constexpr uint8_t kLabelBackground = 0x40;
constexpr uint8_t kNameColour = 0x43;
constexpr uint8_t kStatusWordColour = 0x4E;
constexpr uint8_t kStatusLineCleared = 0x2C;
constexpr uint8_t kStatusPlainColour = 0x42;
// The colour of a status text whose first byte is 0..7: that byte's letter
// of "BJFNREBR" taken as a logical colour.
constexpr char kStatusColourLetters[] = "BJFNREBR";
// Every panel text uses font 2; ShowFilmStatus selects it again after drawing the status line.
constexpr uint8_t kSmallFont = 2;
// In a label text this byte is followed by a colour byte, as DrawFilmObjectLabel does before the
// group name.
constexpr uint8_t kInlineColourCode = 254;

// Status messages.
constexpr uint16_t kStatusEndOfFilm = 62;
// Message numbers passed to ShowFilmStatus, which composes them with ComposeMessage.
constexpr uint16_t kStatusPlaying = 63;
constexpr uint16_t kStatusPaused = 64;
constexpr uint16_t kStatusFast = 65;
constexpr uint16_t kStatusNormalSpeed = 66;
constexpr uint16_t kStatusRewound = 67;
constexpr uint16_t kStatusFollowing = 68;
constexpr uint16_t kStatusFreeCamera = 69;
// Shown when 'S' is refused.
constexpr uint16_t kStatusNoControl = 164;

// MissionState left behind by 'L', 'E' and Esc; LeaveAtOnce also uses the Esc value when the film
// cannot be loaded or started.
constexpr uint8_t kStateAfterLog = 14;
constexpr uint8_t kStateAfterEnd = 15;
constexpr uint8_t kStateAfterEsc = kFilmRefusedState;

// The player's slot is replaced by this while the camera keys cycle, so
// that the player's craft can be chosen.
constexpr uint8_t kPlayerHidden = 0xFE;

// The player's slot index, used as an object id.
uint16_t PlayerId() { return PlayerRefs.slotIndex; }

// Moving slots are looked up first, then static objects. An id that no longer exists gives 0, so
// it no longer matches the type PlaceFilmCamera has stored for it.
uint8_t TypeOfId(uint16_t id) {
    if (const ObjectSlot* slot = GetObjectSlot(id); slot != nullptr) return slot->objectType;
    if (const StaticObject* object = GetStaticObjectById(id); object != nullptr) return object->objectType;
    return 0;
}

// The cast wraps modulo 65536: 0xFFF0 plus 0x20 gives 0x0010.
Angle16 AddAngle(Angle16 a, int32_t d) { return static_cast<Angle16>(a + d); }

// The subtraction is done in 64 bits so it cannot overflow itself; Wrap32 then brings the result
// back to 32 bits.
int32_t Difference(int32_t a, int32_t b) { return Wrap32(int64_t{a} - b); }

// ------------------------------------------------------------------ panel text

void SelectBox(const PanelBox& box) {
    // The text window becomes the box and the cursor moves to its top-left corner.
    SetTextWindow(box.left, box.top, box.right, box.bottom);
    SetTextPos(box.left, box.top);
}

// clearWindow fills the text window that SelectBox has just set.
void ClearBox(const PanelBox& box, uint8_t colour) {
    SelectBox(box);
    SetTextBackColor(colour);
    ActiveVideoDriver.clearWindow();
}

// A text centred in a box cleared first, on the label background.
void PrintCentred(const PanelBox& box, const char* text, uint8_t colour) {
    SelectFlightFont(kSmallFont);
    ClearBox(box, kLabelBackground);
    SetTextColor(colour);
    DrawFlightTextCentred(text);
}

void DrawStatusWord(const PanelBox& box, uint16_t index) {
    // The word's number (0..6 from FilmObjectStatus) is added to kFilmStatusSlot to pick a string.
    PrintCentred(box, StringsFileText(static_cast<uint16_t>(kFilmStatusSlot + index)), kStatusWordColour);
}

// Slot colours by IFF: the label's, and the group name's inside it.
uint8_t LabelColour(uint8_t iff) {
    // IFF 1 and 4 share a colour; 3 and every value above 4 fall through to the last one.
    if (iff == 0) return 0x51;
    if (iff == 1 || iff == 4) return 0x49;
    if (iff == 2) return 0x45;
    return 0x55;
}

uint8_t GroupNameColour(uint8_t iff) {
    if (iff == 0) return 0x52;
    if (iff == 1 || iff == 4) return 0x4A;
    if (iff == 2) return 0x46;
    return 0x56;
}

// The status word of a label box pair, printed again when it changed.
void RefreshStatusWord(uint16_t id, uint16_t& shown, const PanelBox& box) {
    // The status is computed on every call, but the box is redrawn only when it has changed since
    // it was last shown.
    const uint16_t index = FilmObjectStatus(id);
    if (index == shown) return;
    shown = index;
    DrawStatusWord(box, index);
}

// ------------------------------------------------------------------ camera

// The next object in the cycle of the camera keys, the player's craft
// among them.
uint16_t CycleWithPlayer(uint16_t from, int16_t step) {
    // The player's index is swapped out only for this one call and restored straight after, so the
    // rest of the flight never sees kPlayerHidden.
    const uint8_t player = PlayerRefs.slotIndex;
    PlayerRefs.slotIndex = kPlayerHidden;
    const uint16_t next = CycleTarget(from, step);
    PlayerRefs.slotIndex = player;
    return next;
}

// Lower-case keys step forward and upper-case keys step back: 'c' gives +1, 'C' gives -1.
int16_t CycleStep(uint16_t key) { return key >= 'a' ? int16_t{1} : int16_t{-1}; }

// Clamps each position axis to plus or minus kFilmCameraReach, computed in 64 bits so the sum
// cannot overflow before the clamp.
int32_t KeepInReach(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kFilmCameraReach, kFilmCameraReach)); }

// The free camera turned to face the followed object from where it is.
void FaceFollowed() {
    FilmCameraRecord& c = FilmCamera;
    // GetObjectPosition leaves its result in ObjectPos, which the angle computation below reads.
    GetObjectPosition(c.followed, 0);
    const VectorAngles a = VectorToAngles(Difference(ObjectPos.x, c.position.x), Difference(ObjectPos.y, c.position.y),
                                          Difference(ObjectPos.z, c.position.z));
    c.pitch = a.pitch;
    c.heading = a.heading;
    c.roll = 0;
}

// The followed object's angles (a static object's bytes times 256).
void TakeFollowedAngles() {
    FilmCameraRecord& c = FilmCamera;
    if (const ObjectSlot* slot = GetObjectSlot(c.followed); slot != nullptr) {
        c.heading = slot->heading;
        c.pitch = slot->pitch;
        c.roll = slot->roll;
    } else if (const StaticObject* object = GetStaticObjectById(c.followed); object != nullptr) {
        // Static objects store one-byte angles, so they are shifted into the high byte: 0x40
        // becomes 0x4000. When the id matches neither kind, the angles stay as they were.
        c.heading = static_cast<Angle16>(object->heading << 8);
        c.pitch = static_cast<Angle16>(object->pitch << 8);
        c.roll = static_cast<Angle16>(object->roll << 8);
    }
}

// Buttons: the first zooms in (forward), the second out (back).
void ApplyFilmButtons() {
    FilmCameraRecord& c = FilmCamera;
    // Only exactly one button (value 1 or 2) zooms. Both buttons (3) or none reset the zoom speed
    // to rest.
    const uint16_t b = ControlButtons & 0xF;
    if (b != 1 && b != 2) {
        c.zoomSpeed = kFilmZoomRest;
    } else {
        // The speed grows by kFilmZoomStep on each pass up to kFilmZoomMost; ScaleToFrameTicks
        // turns it into this frame's step, and the distance stays within 0..kFilmCameraFarthest.
        c.zoomSpeed = static_cast<uint16_t>(std::min<int32_t>(c.zoomSpeed + kFilmZoomStep, kFilmZoomMost));
        const int32_t step = ScaleToFrameTicks(c.zoomSpeed);
        const int32_t d = b == 1 ? c.distance - step : c.distance + step;
        c.distance = static_cast<uint16_t>(std::clamp<int32_t>(d, 0, kFilmCameraFarthest));
    }
    // While following, the stick turns the view offsets and not the camera; in free camera it
    // turns the camera's heading and pitch at the end.
    if (c.freeCamera == 0) {
        c.viewTurnOffset = AddAngle(c.viewTurnOffset, ScaleToFrameTicks(StickTurn));
        c.viewPitchOffset = AddAngle(c.viewPitchOffset, ScaleToFrameTicks(StickPitch));
        return;
    }
    if (b == 1 || b == 2) {
        // Fills ObjectAxes from the camera's angles; the forward axis is the negated rear row. For
        // example, with forward 16384 and s 200, the move is 200*16384/32768 = 100 on that axis.
        MatrixFromHeadingPitch(c.pitch, c.heading, nullptr);
        const int32_t s = ScaleToFrameTicks(c.zoomSpeed);
        int32_t* axis[3] = {&c.position.x, &c.position.y, &c.position.z};
        for (int k = 0; k < 3; ++k) {
            const int32_t forward = -ObjectAxes.rear[k];
            int32_t move = static_cast<int16_t>((int64_t{s} * forward) / 32768);
            if (b == 2) move = -move;
            *axis[k] = KeepInReach(int64_t{*axis[k]} + move);
        }
    }
    c.heading = AddAngle(c.heading, ScaleToFrameTicks(StickTurn));
    // Pitch takes the stick with its sign reversed, unlike the following camera's offset.
    c.pitch = AddAngle(c.pitch, -ScaleToFrameTicks(StickPitch));
}

// ------------------------------------------------------------------ panel

// The camera panel: its images at index 227 of the shared table, the view
// bank FILM (picture, window mask, colours 0..63), the 3D view under it.
void BuildCameraPanel() {
    // The panel images come from CAMERAP.PNL in the cockpit folder. Without scratch memory, the
    // picture, palette and mask are skipped, but the view offset and redraw flag are still set.
    char path[kFlightPathSize];
    std::snprintf(path, sizeof path, "%sCAMERAP.PNL", CockpitFolder);
    LoadSharedImages(path, kFilmPanelImageCount, kFilmPanelImageFirst);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    CockpitScratchMemory(start, end);
    CockpitLoadPosition = start;
    CockpitLoadEnd = end;
    if (start != nullptr) {
        const uint8_t* bank[3] = {};
        int32_t sizes[3] = {};
        LoadViewBankSized("FILM", bank, sizes, 3);
        // The palette is set before the picture is drawn, and the viewport is set before the mask
        // is built at the view's size.
        ActiveVideoDriver.setPaletteRange(bank[2], 0, 64);
        ActiveVideoDriver.drawRle(bank[0], sizes[0], 0, 0, kPanelTransparent, 0);
        SetViewport(kFilmViewWidth, kFilmViewHeight, kFilmViewRow * FlightScreen.pitch);
        int32_t room = 0;
        if (uint8_t* mask = CockpitRowMaskBuffer(room); mask != nullptr)
            BuildCockpitMask(bank[1], sizes[1], kFilmViewWidth, kFilmViewHeight, false, mask, room);
    }
    SetVerticalViewOffset(0);
    // The cockpit's next view switch draws its panel again.
    CockpitView.shown = kNoSourceView;
    ViewRedrawFlag = 1;
}

// The film of FilmName into the working files and its first state loaded:
// false when it is missing or refused.
bool LoadFilm() { return LoadFilmClip() != 0 && LoadFlightState(kStartSnapshotFile) != 0; }

// The message area, the camera panel and the film rewound to its first
// frame: false when the film cannot play.
bool ShowFilmStart() {
    // The message area comes first, then the panel, then the rewind to the first frame.
    InitMessageArea();
    BuildCameraPanel();
    return StartPlayback() != 0;
}

// Used when the film cannot be loaded or restarted. It leaves the same MissionState as Esc and
// stops both play and playback.
void LeaveAtOnce() {
    MissionState = kStateAfterEsc;
    FilmPlaying = 0;
    FilmPlayback = 0;
}

// Keeps a drawn frame on the screen until `ticks` have passed since the
// frame's start (`rendered`: the ticks the renderer took meanwhile); the
// ticks it lasted. A film's frame stays for the ticks it lasted when it was
// flown, so the film keeps its pace on any machine (a slower one plays it
// slower), and fast mode, which draws about one frame a second of flight,
// runs about a minute of flight a second. A still film is drawn as often as
// the flight draws its frames, at most every 4 ticks.
int32_t HoldFilmFrame(int32_t rendered, int32_t ticks) {
    // The ticks the renderer counted are added to those the timer gives now. For example, with
    // rendered 3, ticks 5 and takes of 1 then 1, the total goes 4, then 5, and 5 is returned.
    // FilmViewerPass takes the timer's ticks just before drawing, so the count here starts from
    // that moment.
    int32_t took = rendered + XTimerTakeTicks();
    for (; took < ticks; took += XTimerTakeTicks()) pc::idle();
    return took;
}

// The live flight from the film's current moment, until MissionOver.
void FlyOnLive() {
    // The message log, the queue and the speech queue are emptied, and the view goes back to the
    // player's own cockpit (view 0, no offsets) before the panel is restored. Sound plays only
    // while flying, and the palette is blacked out on both sides.
    BlackOutPalette();
    MissionOver = 0;
    MessageLogNewest = kMessageLogEmpty;
    MessageLogCount = 0;
    ClearMessageQueue();
    FlightView.viewObjectId = PlayerId();
    FlightView.externalView = 0;
    FlightView.viewPitchOffset = 0;
    FlightView.viewTurnOffset = 0;
    CockpitView.current = 0;
    CockpitView.currentCopy = 0;
    SpeechQueueLength = 0;
    RestorePlayerCockpit();
    ResumeViewerSound();
    FlyUntilMissionOver();
    MuteViewerSound();
    BlackOutPalette();
}

}  // namespace

// ------------------------------------------------------------------ the viewer

bool FilmTakeControlType(uint8_t objectType) {
    // Only types 5..9, 12 and 16 can be taken over; type 10, for example, is refused.
    return (objectType >= 5 && objectType <= 9) || objectType == 12 || objectType == 16;
}

bool StartFilmViewer() {
    // Sound is muted until play starts, and FilmPlayback is set before anything is loaded.
    FilmSoundRunning = 1;
    MuteViewerSound();
    FilmPlayback = 1;
    if (!LoadFilm()) return false;
    // The model banks are loaded after the film state and before the voice bank and cockpit.
    LoadModelBanks();
    // The voice bank before the cockpit, as at a mission's start: the
    // cockpit's banks stay locked from then on, and no handle memory can be
    // had while one is.
    LoadMissionVoiceBank();
    LoadPlayerCockpit();
    return ShowFilmStart();
}

void RunFilmViewer() {
    // On any failure the viewer leaves as if Esc had been pressed.
    if (!StartFilmViewer()) {
        LeaveAtOnce();
        return;
    }
    for (;;) {
        // Reset on each round, so only an 'S' pressed in this round leads to a live flight.
        FilmViewer.takeControl = 0;
        RefreshPalette();
        RunFilmViewerLoop();
        MuteViewerSound();
        FilmPlayback = 0;
        if (FilmViewer.takeControl == 0) {
            // A normal exit clears the view's text area and resumes sound for whatever follows.
            ClearBox(kViewTextBox, kLabelBackground);
            ResumeViewerSound();
            return;
        }
        // After the live flight, the film is loaded again from its start and the panel is rebuilt.
        FlyOnLive();
        FilmPlayback = 1;
        if (!LoadFilm() || !ShowFilmStart()) {
            LeaveAtOnce();
            return;
        }
    }
}

void StartFilmViewerLoop() {
    FilmCameraRecord& c = FilmCamera;
    // Each round starts following the player at the start distance, with no tracked object, paused
    // and at normal speed.
    c.followed = PlayerId();
    c.distance = kFilmCameraStartDistance;
    c.freeCamera = 0;
    c.viewPitchOffset = 0;
    c.viewTurnOffset = 0;
    c.tracked = NoObject;
    ViewRedrawFlag = 1;
    RedrawFlightFrame();
    FilmPlaying = 0;
    FilmFastMode = 0;
    FilmFastBudget = 0;
    // The followed label is drawn and the tracked boxes are cleared.
    UpdateFilmLabels(kFilmShowFollowed);
    UpdateFilmLabels(kFilmClearTracked);
    DrawFilmName();
    FilmViewer.exit = 0;
}

void RunFilmViewerLoop() {
    StartFilmViewerLoop();
    while (FilmViewer.exit == 0) FilmViewerPass();
}

void FilmViewerPass() {
    HandleFilmKey();
    // Sound plays only in normal-speed play; pausing or fast mode mutes it.
    if (FilmPlaying != 0 && FilmFastMode == 0) {
        ResumeViewerSound();
    } else {
        MuteViewerSound();
    }
    if (FilmPlaying != 0) {
        // PendingTicks is saved and restored after the frame, so ticks the renderer adds during
        // this pass do not build up from pass to pass.
        const uint16_t pending = PendingTicks;
        const uint16_t budget = FilmFastBudget;
        XTimerTakeTicks();
        RunFlightFrame();
        // Fast mode draws a frame when its budget grew by a second.
        const bool drawn = FilmFastMode == 0 || static_cast<uint16_t>(FilmFastBudget + FrameTicks) != budget;
        // The frame stays up for FrameTicks, the ticks it lasted when it was flown.
        if (drawn) HoldFilmFrame(int32_t{PendingTicks} - pending, FrameTicks);
        PendingTicks = pending;
        FilmViewerRecord& v = FilmViewer;
        // Status words are refreshed only while their labels are shown.
        if (v.followedShown != 0) RefreshStatusWord(FilmCamera.followed, v.followedStatus, kFollowedStatusBox);
        if (v.trackedShown != 0 && FilmCamera.tracked != NoObject)
            RefreshStatusWord(FilmCamera.tracked, v.trackedStatus, kTrackedStatusBox);
    } else {
        // The film stands still; the frame's drawing time is the step of
        // the camera moves, which so keep their speed. (The renderer adds
        // its own ticks to the pending ones: they are this frame's.) The
        // frame is drawn again as it stands: nothing of the view turns.
        const uint16_t pending = PendingTicks;
        XTimerTakeTicks();
        RedrawFlightFrame();
        // A still frame lasts at least MinFrameTicks. Clamping took to 1..65535 keeps FrameTicks
        // from ever being 0 in the division, and FrameRate is at least 1.
        const int32_t took = HoldFilmFrame(int32_t{PendingTicks} - pending, MinFrameTicks);
        PendingTicks = pending;
        FrameTicks = static_cast<uint16_t>(std::clamp<int32_t>(took, 1, 0xFFFF));
        FrameRate = static_cast<uint16_t>(std::max(FlightTicksPerSecond / FrameTicks, 1));
    }
    const uint16_t capacity = FilmCapacityLeft();
    // The two-digit figure is redrawn only when it changes.
    if (capacity != FilmShownCapacity) {
        FilmShownCapacity = capacity;
        SelectFlightFont(kSmallFont);
        ClearBox(kCapacityBox, kLabelBackground);
        SetTextColor(kNameColour);
        SetTextPos(kCapacityTextX, kCapacityBox.top);
        DrawNumber(capacity, 2, 2);
    }
    FilmViewerRecord& v = FilmViewer;
    // The timer counts down by FrameTicks: 10 with 4 ticks a frame goes 6, then 2, and on the
    // third pass the line is cleared because 2 is not above 4.
    if (v.statusTimer > FrameTicks) {
        v.statusTimer = static_cast<uint16_t>(v.statusTimer - FrameTicks);
    } else if (v.statusTimer != 0) {
        ClearBox(kStatusLineBox, kStatusLineCleared);
        v.statusTimer = 0;
        v.statusMessage = kNoMessage;
    }
}

uint16_t FilmCapacityLeft() {
    // used is 100 scaled by the fraction RecordsPlayed/FilmRecordLimit. The remainder is capped at
    // 99 so it fits two digits: with nothing played, 100 becomes 99.
    const uint16_t used = FracMul16(100, RatioFrac16Wide(RecordsPlayed, FilmRecordLimit));
    return static_cast<uint16_t>(std::min<int32_t>(100 - int32_t{used}, 99));
}

void HandleFilmKey() {
    // Input is read, then mixed into the control values, then applied; ApplyFilmButtons relies on
    // the mixed buttons and stick.
    PollInput();
    MixControls();
    ApplyFilmInput();
}

void ApplyFilmInput() {
    FilmCameraRecord& c = FilmCamera;
    FilmViewerRecord& v = FilmViewer;
    // With no records left, 'P' and 'A' refuse to start play and show the end-of-film message.
    const bool more = RecordsPlayed < FilmRecordCount;
    switch (FlightKey) {
        case 'P':
        case 'p':
            if (FilmPlaying != 0) {
                FilmPlaying = 0;
                ShowFilmStatus(kStatusPaused);
            } else if (more) {
                FilmPlaying = 1;
                ShowFilmStatus(kStatusPlaying);
            } else {
                ShowFilmStatus(kStatusEndOfFilm);
            }
            break;
        case 'A':
        case 'a':
            // Entering fast mode also starts play; leaving it keeps playing at normal speed.
            if (FilmFastMode != 0) {
                FilmFastMode = 0;
                FilmFastBudget = 0;
                ShowFilmStatus(kStatusNormalSpeed);
            } else if (more) {
                FilmFastMode = 1;
                FilmFastBudget = FlightTicksPerSecond;
                FilmPlaying = 1;
                ShowFilmStatus(kStatusFast);
            } else {
                ShowFilmStatus(kStatusEndOfFilm);
            }
            break;
        case 'R':
        case 'r':
            // Rewinds by starting playback again from the film's first frame.
            if (StartPlayback() != 0) {
                ShowFilmStatus(kStatusRewound);
            } else {
                // The film's start cannot be read again: leave as after Esc.
                v.exit = 1;
            }
            break;
        case 'C':
        case 'c':
            // In free camera, a new followed object also moves the camera behind it at once.
            c.followed = CycleWithPlayer(c.followed, CycleStep(FlightKey));
            UpdateFilmLabels(kFilmShowFollowed);
            if (c.freeCamera != 0) PlaceCameraBehind(c.followed);
            break;
        case 'O':
        case 'o':
            // Cycles on from the current tracked object.
            c.tracked = CycleWithPlayer(c.tracked, CycleStep(FlightKey));
            UpdateFilmLabels(kFilmShowTracked);
            break;
        case 'T':
        case 't':
            // Switches tracking on, starting the cycle from no object, or switches it off.
            if (c.tracked == NoObject) {
                c.tracked = CycleWithPlayer(NoObject, 1);
                UpdateFilmLabels(kFilmShowTracked);
            } else {
                c.tracked = NoObject;
                UpdateFilmLabels(kFilmClearTracked);
            }
            break;
        case 'F':
        case 'f':
            // Entering free camera keeps the current position, turns it to face the followed
            // object and hides the followed labels.
            if (c.freeCamera != 0) {
                c.freeCamera = 0;
                ShowFilmStatus(kStatusFollowing);
                UpdateFilmLabels(kFilmShowFollowed);
            } else {
                c.freeCamera = 1;
                FaceFollowed();
                ShowFilmStatus(kStatusFreeCamera);
                UpdateFilmLabels(kFilmClearFollowed);
            }
            break;
        // 'E', 'L' and Esc all stop play and end the loop; they differ only in the MissionState
        // they leave.
        case 'E':
        case 'e':
            FilmPlaying = 0;
            MissionState = kStateAfterEnd;
            v.exit = 1;
            break;
        case 'L':
        case 'l':
            FilmPlaying = 0;
            MissionState = kStateAfterLog;
            v.exit = 1;
            break;
        case kFlightKeyEsc:
            FilmPlaying = 0;
            MissionState = kStateAfterEsc;
            v.exit = 1;
            break;
        case 'S':
        case 's': {
            // Control is taken only when the player's slot and craft state both exist, its type
            // can be taken over and its status is 0.
            const ObjectSlot* player = PlayerSlot();
            const CraftState* craft = PlayerCraftState();
            if (player != nullptr && craft != nullptr && FilmTakeControlType(player->objectType) && craft->status == 0) {
                FilmPlaying = 0;
                v.exit = 1;
                v.takeControl = 1;
            } else {
                ShowFilmStatus(kStatusNoControl);
            }
            break;
        }
        default:
            break;
    }
    // Buttons and stick are applied on every pass, whether or not a key was pressed.
    ApplyFilmButtons();
}

// ------------------------------------------------------------------ camera

void PlaceFilmCamera() {
    FilmCameraRecord& c = FilmCamera;
    // A changed type means the followed object is gone or replaced, so the camera falls back to
    // the player. When following, the label redraw records the new type; in free camera the labels
    // are hidden, so the type is stored here.
    if (TypeOfId(c.followed) != c.followedType) {
        c.followed = PlayerId();
        if (c.freeCamera == 0) {
            UpdateFilmLabels(kFilmShowFollowed);
        } else {
            c.followedType = TypeOfId(c.followed);
        }
    }
    if (c.freeCamera == 0) {
        // SetupCamera must run before PlaceCameraBehind, because that reads the forward axis from
        // CameraMatrix.
        TakeFollowedAngles();
        FlightView.cameraRoll = c.roll;
        FlightView.cameraPitch = c.pitch;
        FlightView.cameraHeading = c.heading;
        FlightView.viewPitchOffset = c.viewPitchOffset;
        FlightView.viewTurnOffset = c.viewTurnOffset;
        SetupCamera(c.roll, c.pitch, c.heading, 0, c.viewPitchOffset, c.viewTurnOffset, nullptr);
        PlaceCameraBehind(c.followed);
    } else {
        // Free camera: roll is forced to 0 and the offsets are dropped; the position stays where
        // it was moved.
        c.roll = 0;
        FlightView.viewPitchOffset = 0;
        FlightView.viewTurnOffset = 0;
        SetupCamera(0, c.pitch, c.heading, 0, 0, 0, nullptr);
    }
    // Tracking only turns the camera toward the tracked object from this same position; it never
    // moves it.
    ViewCameraPosition = c.position;
    if (c.tracked == NoObject) return;
    // A tracked object whose type changed is dropped and its boxes are cleared.
    if (TypeOfId(c.tracked) != c.trackedType) {
        c.tracked = NoObject;
        UpdateFilmLabels(kFilmClearTracked);
        return;
    }
    GetObjectPosition(c.tracked, 0);
    const VectorAngles a = VectorToAngles(Difference(ObjectPos.x, c.position.x), Difference(ObjectPos.y, c.position.y),
                                          Difference(ObjectPos.z, c.position.z));
    FlightView.viewPitchOffset = 0;
    FlightView.viewTurnOffset = 0;
    SetupCamera(0, a.pitch, a.heading, 0, 0, 0, nullptr);
}

void PlaceCameraBehind(uint16_t id) {
    FilmCameraRecord& c = FilmCamera;
    GetObjectPosition(id, 0);
    WorldVec at = ObjectPos;
    const ObjectTypeRow* row = GetObjectType(TypeOfId(id));
    // The camera steps back along the camera's forward axis (CameraMatrix entries 2, 8 and 5 for
    // x, y and z) by about the radius plus the distance. With a full axis of 32768, radius 400 (r
    // 100) and distance 1000, it steps back 4*100 + 1000 = 1400. An unknown type gives r 0.
    const int64_t r = row != nullptr ? row->radius / 4 : 0;
    int32_t* axis[3] = {&at.x, &at.y, &at.z};
    const int32_t forward[3] = {CameraMatrix[2], CameraMatrix[8], CameraMatrix[5]};
    for (int k = 0; k < 3; ++k) {
        const int64_t a = forward[k];
        *axis[k] = Wrap32(*axis[k] - (4 * ((r * a) >> 15) + ((int64_t{c.distance} * a) >> 15)));
    }
    c.position = at;
}

// ------------------------------------------------------------------ panel texts

void ShowFilmStatus(uint16_t n) {
    // The message is composed, and a first byte below 8 picks the starting colour. '[' raises the
    // colour by one and ']' lowers it again. A period is added unless the last glyph is a space,
    // '!', ':' or '?', so "Paused" ends as "Paused.". Then the rest of the line is erased and the
    // status timer starts.
    char text[kMessageTextSize];
    ComposeMessage(n, text);
    PrepareMessageText();
    size_t i = 0;
    uint8_t colour = kStatusPlainColour;
    const auto first = static_cast<uint8_t>(text[0]);
    if (first < 8) {
        colour = static_cast<uint8_t>(kStatusColourLetters[first]);
        i = 1;
    }
    SetTextColor(colour);
    char last = 0;
    for (; i < kMessageTextSize && text[i] != 0; ++i) {
        const char ch = text[i];
        if (ch == '[') {
            SetTextColor(++colour);
        } else if (ch == ']') {
            SetTextColor(--colour);
        } else {
            ActiveVideoDriver.glyph(static_cast<uint8_t>(ch));
            last = ch;
        }
    }
    if (last != ' ' && last != '!' && last != ':' && last != '?') ActiveVideoDriver.glyph('.');
    EraseToLineEnd();
    SelectFlightFont(kSmallFont);
    FilmViewer.statusMessage = n;
    FilmViewer.statusTimer = kFilmStatusTicks;
}

// Any other event is ignored. Both boxes are cleared first; a clear event only marks the row
// hidden. A show event draws the label, records the type PlaceFilmCamera compares against, and
// draws the status word.
void UpdateFilmLabels(uint16_t event) {
    FilmCameraRecord& c = FilmCamera;
    FilmViewerRecord& v = FilmViewer;
    const bool followed = event == kFilmShowFollowed || event == kFilmClearFollowed;
    if (!followed && event != kFilmShowTracked && event != kFilmClearTracked) return;
    const PanelBox& label = followed ? kFollowedLabelBox : kTrackedLabelBox;
    const PanelBox& status = followed ? kFollowedStatusBox : kTrackedStatusBox;
    SelectFlightFont(kSmallFont);
    ClearBox(label, kLabelBackground);
    ClearBox(status, kLabelBackground);
    uint8_t& shown = followed ? v.followedShown : v.trackedShown;
    if (event == kFilmClearFollowed || event == kFilmClearTracked) {
        shown = 0;
        return;
    }
    const uint16_t id = followed ? c.followed : c.tracked;
    SelectBox(label);
    DrawFilmObjectLabel(id);
    (followed ? c.followedType : c.trackedType) = TypeOfId(id);
    uint16_t& word = followed ? v.followedStatus : v.trackedStatus;
    word = FilmObjectStatus(id);
    DrawStatusWord(status, word);
    shown = 1;
}

// Static objects of type 70..84 get their type's name, and others get no text. Slots with a
// nonzero status get a warhead name for types 143..154, and nothing otherwise. Crafts get the
// short name, a colour switch and the group name, each limited to its fixed field size.
void DrawFilmObjectLabel(uint16_t id) {
    SelectFlightFont(kSmallFont);
    const uint8_t type = TypeOfId(id);
    if (GetStaticObjectById(id) != nullptr) {
        SetTextColor(kNameColour);
        if (type >= 70 && type <= 84) DrawFlightTextCentred(StringsFileText(static_cast<uint16_t>(kObjectTypeNameSlot + type - 70)));
        return;
    }
    const ObjectSlot* slot = GetObjectSlot(id);
    if (slot == nullptr || type == 0) return;
    SetTextColor(LabelColour(slot->iff));
    if (slot->status != 0) {
        if (type >= 143 && type <= 154)
            DrawFlightTextCentred(StringsFileText(static_cast<uint16_t>(kWarheadTypeNameSlot + type - 143)));
        return;
    }
    const ObjectTypeRow* row = GetObjectType(type);
    const CraftTypeRow* craft = row != nullptr ? GetCraftType(row->craftType) : nullptr;
    const FlightGroup* group = GetFlightGroup(slot->flightGroup);
    const CraftState* state = GetCraftState(id);
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.*s: %c%c%.*s", craft != nullptr ? int(sizeof craft->shortName) : 0,
                          craft != nullptr ? craft->shortName : "", char(kInlineColourCode), char(GroupNameColour(slot->iff)),
                          group != nullptr ? int(sizeof group->name) : 0, group != nullptr ? group->name : "");
    // The craft's number is appended only when its group has more than one craft and there is
    // room: numberInGroup 2 gives " 3".
    if (group != nullptr && group->craftCount > 1 && state != nullptr && n > 0 && size_t(n) + 2 < sizeof text) {
        text[n++] = ' ';
        text[n++] = static_cast<char>('1' + state->numberInGroup);
        text[n] = 0;
    }
    DrawFlightTextCentred(text);
}

// Projectile types 143 and 144 give 5 when homing and 4 otherwise. Category-0 crafts are checked
// in order: captured 3, primary not working 2, both shields empty in a slot of nonzero class 6.
// Everything else gives 0.
uint16_t FilmObjectStatus(uint16_t id) {
    const uint8_t type = TypeOfId(id);
    if (type == 143 || type == 144) {
        const ProjectileInfo* info = GetProjectileInfo(id);
        return info != nullptr && info->homingLevel != 0 ? 5 : 4;
    }
    const ObjectTypeRow* row = GetObjectType(type);
    const CraftState* craft = GetCraftState(id);
    if (row == nullptr || row->category != 0 || craft == nullptr) return 0;
    if (craft->capturedMark != 0) return 3;
    if (craft->primaryWorking == 0) return 2;
    if (craft->frontShield == 0 && craft->rearShield == 0 && ObjectTable[id].slotClass != 0) return 6;
    return 0;
}

void DrawFilmName() { PrintCentred(kNameBox, FilmName, kNameColour); }

// The player's panel images are reloaded. The view to select is worked out before current is
// overwritten: no panel when viewing from outside, otherwise the current view if it is valid, else
// 0. If the selection fails, the view is shown without a panel.
void RestorePlayerCockpit() {
    char path[kFlightPathSize];
    std::snprintf(path, sizeof path, "%s%.8s.PNL", CockpitFolder, PlayerCockpit.panelName);
    LoadSharedImages(path, static_cast<uint16_t>(PlayerCockpit.countA + PlayerCockpit.countB));
    CockpitView.loadedPanel = CockpitView.wantedPanel;
    const bool outside = FlightView.externalView != 0 || FlightView.viewObjectId != PlayerId();
    const uint16_t v = outside ? kNoPanelView : (CockpitView.current < kCockpitViews ? CockpitView.current : 0);
    CockpitView.current = 255;
    CockpitView.currentCopy = 255;
    CockpitView.shown = kNoSourceView;
    if (SelectCockpitView(v) == 0) {
        CockpitView.current = static_cast<uint8_t>(kNoPanelView);
        ShowViewWithoutPanel();
    }
    InitMessageArea();
}

void ResetFilmViewerState() {
    FilmCamera = FilmCameraRecord{};
    FilmViewer = FilmViewerRecord{};
}
