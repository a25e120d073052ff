#include "tools/lib/filmgen.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/filmsnap.h"
#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/goalpages.h"
#include "game/flight/infopages.h"
#include "game/flight/installnames.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/flight/resources.h"
#include "game/render/frame.h"
#include "game/render/random.h"
#include "game/render/vesa.h"
#include "game/render/model.h"
#include "game/sim/ai.h"
#include "game/sim/arrival.h"
#include "game/sim/backdroptable.h"
#include "game/sim/collide.h"
#include "game/sim/damage.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/partanim.h"
#include "game/sim/training.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sim/mission.h"
#include "game/sim/motion.h"
#include "game/sim/objtable.h"

namespace tools {

namespace {

// FNV-1a, 64 bits.
uint64_t Fnv1a(const uint8_t* p, size_t n, uint64_t h = 0xCBF29CE484222325ull) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

// The drawing's own part of the view state (camera angles, chase ring and
// its index), from the camera angles to the block's end.
constexpr uint32_t kViewBlock = 73;
constexpr uint32_t kDrawnViewFrom = 10;

void Record(FilmRun& run, uint32_t frame, FilmRecording recording) {
    if (recording == FilmRecording::None) return;
    std::vector<uint8_t> state = FilmStateBytes();
    run.hashes.push_back({frame, Fnv1a(state.data(), state.size())});
    if (recording == FilmRecording::Snapshots) run.snapshots.push_back(std::move(state));
}

// Frames while the film plays, a hash point every kFilmHashInterval frames
// and after the last one; a hook that rewinds the film starts the points
// again.
void PlayFrames(FilmRun& run, FilmRecording recording, const FilmFrameHook& hook) {
    Record(run, 0, recording);
    uint32_t frames = 0;
    while (FilmPlaying != 0 && MissionOver == 0) {
        if (hook) {
            if (hook(frames)) {
                run.hashes.clear();
                run.snapshots.clear();
                frames = 0;
                Record(run, 0, recording);
            }
            if (FilmPlaying == 0) break;
        }
        RunFlightFrame();
        ++frames;
        if (frames % kFilmHashInterval == 0 || FilmPlaying == 0) Record(run, frames, recording);
    }
    run.frames = frames;
    const ObjectSlot* player = GetObjectSlot(PlayerRefs.slotIndex);
    run.playerType = player != nullptr ? player->objectType : 0;
    run.playerStatus = player != nullptr ? player->status : 0xFF;
}

void LeavePlayback() {
    FilmPlayback = 0;
    FilmPlaying = 0;
    FilmFastMode = 0;
    FilmRecord = nullptr;
    // Left as the viewer is left with Esc: no end pages, no scoring.
    MissionOver = 1;
    MissionState = kFilmRefusedState;
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool WriteSpool(const std::vector<uint8_t>& records) {
    FlightFile spool;
    if (OpenFlightInstallFile(spool, kInputSpoolFile, "wb", 0) == 0) return false;
    const bool written = records.empty() || WriteFileChecked(spool, records.data(), 1, records.size()) == records.size();
    return CloseFileChecked(spool) == 0 && written;
}

InputRecord Key(uint16_t key, uint8_t ticks = 4) {
    InputRecord r;
    r.key = key;
    r.frameTicks = ticks;
    return r;
}

InputRecord Stick(int16_t turn, int16_t pitch, uint8_t buttons = 0, uint8_t ticks = 4) {
    InputRecord r;
    r.stickTurn = turn;
    r.stickPitch = pitch;
    r.buttons = buttons;
    r.frameTicks = ticks;
    return r;
}

// The page each visit's key opens; each of them is left with its own key.
int16_t VisitedPage(uint16_t key) {
    switch (key) {
        case 'g': return kGoalsPage;
        case 'm': return kMapPage;
        case 'l': return kLogPage;
        case 'd': return kDamagePage;
        default: return -1;
    }
}

// What a live visit of `step` would leave now: the event of its five
// records.
PageEventRecords VisitEvent(const FilmScriptStep& step) {
    PageEvent e = CurrentPageEvent(VisitedPage(step.record.key));
    e.flightKey = step.record.key;
    if (step.visit == FilmPageVisit::RepairFirst) {
        // The page opens on the first system of its order; Down, then Enter.
        std::array<uint8_t, CraftSystemCount> kept{};
        for (uint16_t i = 0; i < CraftSystemCount; ++i) kept[i] = SystemRepairTable[i].priority;
        MakeSystemFirst(MoveRepairSelection(RepairPageOrder()[0], 1));
        for (uint16_t i = 0; i < CraftSystemCount; ++i) {
            e.priorities[i] = SystemRepairTable[i].priority;
            SystemRepairTable[i].priority = kept[i];
        }
    } else if (step.visit == FilmPageVisit::NextTarget) {
        // 't' on the map: the next target, when the targeting system works.
        const CraftState* craft = PlayerCraftState();
        const uint16_t next = CycleTarget(CurrentTarget, 1);
        if (craft != nullptr && (craft->primaryWorking & SystemTargeting) != 0 && next != NoObject)
            e.currentTarget = next;
    }
    return EncodePageEvent(e);
}

struct PendingVisit {
    uint32_t at = 0;  // the record of the page key
    const FilmScriptStep* step = nullptr;
};

std::vector<PendingVisit> PageVisits(const FilmScript& script) {
    std::vector<PendingVisit> visits;
    uint32_t at = 0;
    for (const FilmScriptStep& step : script.steps) {
        for (uint32_t i = 0; i < step.frames; ++i) {
            if (step.visit != FilmPageVisit::None) {
                visits.push_back({at, &step});
                at += kPageEventRecords;
            }
            ++at;
        }
    }
    return visits;
}

// The five records after record `at` set to `event`: in the film's
// records, in the spool and, when they lie in the chunk now in the input
// buffer, there.
bool PutPageEvent(std::vector<uint8_t>& records, uint32_t at, const PageEventRecords& event) {
    const uint32_t chunkStart = RecordsPlayed - RecordsInBuffer;
    uint8_t* buffer = FlightGlobals.buffers.inputBuffer;
    for (uint32_t k = 0; k < kPageEventRecords; ++k) {
        const uint32_t index = at + 1 + k;
        std::memcpy(records.data() + size_t{index} * kInputRecordBytes, event[k].data(), kInputRecordBytes);
        if (buffer != nullptr && index >= chunkStart && index - chunkStart < kInputChunkRecords)
            std::memcpy(buffer + size_t{index - chunkStart} * kInputRecordBytes, event[k].data(), kInputRecordBytes);
    }
    return WriteSpool(records);
}

// The simulation's state as at program start, so that the same script
// always makes the same film: a mission's load does not put back all of it
// (cached vectors, the type tables' bits, the goal and blink state outlive
// it).
void StartFromProgramState() {
    ResetRandomState();
    ResetTypeTables();
    ResetObjectTables();
    ResetMotionState();
    ResetDamageState();
    ResetGoalState();
    ResetArrivalState();
    ResetBackdropTable();
    ResetCollideState();
    ResetExplodeState();
    ResetHyperspaceState();
    ResetTrainingState();
    ResetWeaponsState();
    ResetPlayerWeaponState();
    ResetPartAnimState();
    ResetAiState();
    ResetModelState();
    ResetMissionFlightState();
}

}  // namespace

std::vector<uint8_t> FilmScriptRecords(const FilmScript& script) {
    std::vector<uint8_t> out;
    for (const FilmScriptStep& step : script.steps) {
        uint8_t bytes[kInputRecordBytes];
        WriteInputRecord(step.record, bytes);
        const size_t eventBytes = step.visit != FilmPageVisit::None ? kPageEventRecords * kInputRecordBytes : 0;
        for (uint32_t i = 0; i < step.frames; ++i) {
            out.insert(out.end(), bytes, bytes + kInputRecordBytes);
            out.resize(out.size() + eventBytes, 0);
        }
    }
    return out;
}

std::vector<uint32_t> FilmPageKeyRecords(const FilmScript& script) {
    std::vector<uint32_t> at;
    for (const PendingVisit& v : PageVisits(script)) at.push_back(v.at);
    return at;
}

std::vector<uint8_t> FilmStateBytes() {
    std::vector<uint8_t> state(kFlightSnapshotBytes + 2);
    WriteFlightSnapshot(state.data());
    const uint32_t from = FlightSnapshotBlockOffset(kViewBlock) + kDrawnViewFrom;
    const uint32_t end = FlightSnapshotBlockOffset(kViewBlock) + FlightSnapshotBlockSize(kViewBlock);
    std::fill(state.begin() + from, state.begin() + end, uint8_t{0});
    state[kFlightSnapshotBytes] = static_cast<uint8_t>(RandomState);
    state[kFlightSnapshotBytes + 1] = static_cast<uint8_t>(RandomState >> 8);
    return state;
}

uint64_t FilmStateHash() {
    const std::vector<uint8_t> state = FilmStateBytes();
    return Fnv1a(state.data(), state.size());
}

bool MakeFilm(const FilmScript& script, std::vector<uint8_t>& clip, FilmRun& run, bool keepSnapshots,
              std::string& error) {
    if (script.mission.size() >= MissionFileNameSize) {
        error = "mission name too long";
        return false;
    }
    for (const FilmScriptStep& step : script.steps) {
        if (step.visit != FilmPageVisit::None && VisitedPage(step.record.key) < 0) {
            error = "a page visit on a key that opens no page";
            return false;
        }
    }
    run = FilmRun{};
    FlightDisplay.requestedMode = kFlightMode320;
    std::strcpy(MissionFileName, script.mission.c_str());
    Difficulty = script.difficulty;
    FlightKind = FlightKindCampaign;
    StartFromProgramState();
    StartMissionFlight();
    ClearFilmStartState();

    // The film's start: the state and the random register at the first frame.
    std::vector<uint8_t> records = FilmScriptRecords(script);
    const uint32_t n = static_cast<uint32_t>(records.size() / kInputRecordBytes);
    clip.clear();
    PutLe(clip, n, 4);
    PutLe(clip, RandomState, 2);
    clip.resize(kFilmHeaderBytes + kFlightSnapshotBytes);
    WriteFlightSnapshot(clip.data() + kFilmHeaderBytes);
    if (!WriteSpool(records)) {
        error = "input.spl cannot be written";
        LeavePlayback();
        EndMissionFlight();
        return false;
    }

    FilmPlayback = 1;
    FilmRecordCount = n;
    FilmSeed = RandomState;
    RecordsPlayed = 0;
    RecordsInBuffer = 0;
    FilmInputBuffer = FlightGlobals.buffers.inputBuffer;
    if (InputSpoolOn != 0) ReadInputSpool();
    FilmRecord = FilmInputBuffer;
    FilmFastMode = 0;
    FilmPlaying = n != 0 ? 1 : 0;

    // Each visit's records are written while its key is the next record
    // (again at each such frame: frames that skip their input read none),
    // and the key must have opened the pages: the records after it are then
    // taken with it.
    const std::vector<PendingVisit> visits = PageVisits(script);
    size_t next = 0;
    const auto writeVisits = [&](uint32_t) {
        if (!error.empty()) {
            FilmPlaying = 0;
            return false;
        }
        for (; next < visits.size() && RecordsPlayed > visits[next].at; ++next) {
            if (RecordsPlayed < visits[next].at + 1 + kPageEventRecords) {
                error = "the page key at record " + std::to_string(visits[next].at) + " opened no page";
                FilmPlaying = 0;
                return false;
            }
        }
        if (next < visits.size() && RecordsPlayed == visits[next].at &&
            !PutPageEvent(records, visits[next].at, VisitEvent(*visits[next].step))) {
            error = "input.spl cannot be written";
            FilmPlaying = 0;
        }
        return false;
    };
    PlayFrames(run, keepSnapshots ? FilmRecording::Snapshots : FilmRecording::Hashes, writeVisits);
    const bool ended = MissionOver != 0;
    const uint32_t played = RecordsPlayed;
    LeavePlayback();
    EndMissionFlight();
    if (!error.empty()) return false;
    if (ended) {
        error = "the mission ended before the script";
        return false;
    }
    if (played != n) {
        error = "the film stopped at record " + std::to_string(played) + " of " + std::to_string(n);
        return false;
    }
    clip.insert(clip.end(), records.begin(), records.end());
    return true;
}

bool PlayFilm(bool fast, FilmRun& run, FilmRecording recording, const FilmFrameHook& hook) {
    run = FilmRun{};
    StartFilmFlight();
    FilmPlayback = 1;
    bool played = false;
    if (LoadFilmClip() != 0 && LoadFlightState(kStartSnapshotFile) != 0) {
        LoadModelBanks();
        if (StartPlayback() != 0) {
            FilmFastMode = fast ? 1 : 0;
            FilmFastBudget = fast ? FlightTicksPerSecond : 0;
            FilmPlaying = FilmRecordCount != 0 ? 1 : 0;
            PlayFrames(run, recording, hook);
            played = true;
        }
    }
    LeavePlayback();
    EndFilmFlight();
    return played;
}

std::string FilmHashText(const std::vector<FilmHashPoint>& hashes) {
    std::string text;
    for (const FilmHashPoint& p : hashes) {
        char line[40];
        std::snprintf(line, sizeof line, "%" PRIu32 " %016" PRIx64 "\n", p.frame, p.hash);
        text += line;
    }
    return text;
}

bool ParseFilmHashText(const std::string& text, std::vector<FilmHashPoint>& hashes) {
    hashes.clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        FilmHashPoint p;
        char tail = 0;
        if (std::sscanf(line.c_str(), "%" SCNu32 " %" SCNx64 "%c", &p.frame, &p.hash, &tail) != 2) return false;
        hashes.push_back(p);
    }
    return true;
}

std::vector<FilmScript> DemoFilmScripts() {
    std::vector<FilmScript> films;

    // A short one: full throttle, a turn, a target and some shots.
    FilmScript a;
    a.name = "FILM1";
    a.mission = "mission\\DEMO.QEN";
    a.steps = {
        {Key(8), 1},           {Stick(0, 0), 60},        {Stick(9000, 0), 40},  {Key('t'), 1},
        {Stick(0, -6000), 30}, {Stick(0, 0, 1), 20},     {Stick(0, 0), 25},     {Key('r'), 1},
        {Stick(-7000, 3000, 0, 6), 50}, {Stick(0, 0, 1, 5), 30}, {Key(']'), 1}, {Stick(4000, 0), 120},
        {Key('y'), 1},         {Stick(0, 0), 100},
    };
    films.push_back(a);

    // A long one, past a refill of the input buffer: targeting, the
    // frame-skip steps (Alt+T three times, back to every frame drawn), a
    // detail step (Alt+D), turns and bursts of fire, and visits to the
    // pages: the goals and the log looked at, a repair priority changed, a
    // target taken on the map (one visit while frames are skipped).
    FilmScript b;
    b.name = "FILM2";
    b.mission = "mission\\OLDSTYLE.QEN";  // the player's craft may take control
    b.steps.push_back({Key(8), 1});
    for (int lap = 0; lap < 8; ++lap) {
        const int16_t turn = static_cast<int16_t>(lap % 2 == 0 ? 8000 : -8000);
        b.steps.push_back({Stick(0, 0), 150});
        b.steps.push_back({Key('t'), 1});
        b.steps.push_back({Stick(turn, 0), 80});
        b.steps.push_back({Stick(0, static_cast<int16_t>(turn / 3), 0, 5), 60});
        b.steps.push_back({Stick(0, 0, 1), 40});
        b.steps.push_back({Key(lap % 3 == 0 ? 'e' : 'r'), 1});
        b.steps.push_back({Stick(static_cast<int16_t>(-turn / 2), 0, 0, 6), 70});
        if (lap == 2 || lap == 3 || lap == 4) b.steps.push_back({Key(kKeyAltT), 1});
        if (lap == 5) b.steps.push_back({Key(kKeyAltD), 1});
        b.steps.push_back({Stick(0, 0), 50});
        if (lap == 1) b.steps.push_back({Key('g'), 1, FilmPageVisit::LeaveAtOnce});
        if (lap == 2) b.steps.push_back({Key('d'), 1, FilmPageVisit::RepairFirst});
        if (lap == 3) b.steps.push_back({Key('m'), 1, FilmPageVisit::NextTarget});
        if (lap == 6) b.steps.push_back({Key('l'), 1, FilmPageVisit::LeaveAtOnce});
        if (lap == 6) b.steps.push_back({Stick(0, 0), 10});
        if (lap == 6) b.steps.push_back({Key('d'), 1, FilmPageVisit::LeaveAtOnce});
    }
    b.steps.push_back({Stick(0, 0), 100});
    films.push_back(b);
    return films;
}

}  // namespace tools
