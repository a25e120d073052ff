// The replay check: every demo film, made by the film generator, plays back
// through the viewer's own path (LoadFilmClip, start.rpy, input.spl,
// StartPlayback) after other flights have run in the same memory, and gives
// the generator's state hash at every hash point: in fast mode too, and when
// played a second time. A difference names the first frame and the first
// snapshot block that differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/filmsnap.h"
#include "game/flight/filmview.h"
#include "game/flight/flightglobals.h"
#include "game/flight/flightinput.h"
#include "game/flight/infopages.h"
#include "game/front/startenv.h"
#include "game/sim/objtable.h"
#include "pc/capture.h"
#include "pc/machine.h"
#include "tests/flight/missionflight_fixture.h"
#include "tools/lib/filmgen.h"

namespace {

struct Made {
    tools::FilmScript script;
    std::vector<uint8_t> clip;
    tools::FilmRun run;
};

// Record k of a film file.
const uint8_t* ClipRecord(const std::vector<uint8_t>& clip, uint32_t k) {
    return clip.data() + kFilmHeaderBytes + kFlightSnapshotBytes + size_t{k} * kInputRecordBytes;
}

// A key of the viewer, as its input pass hands it over (the stick and the
// buttons, left from the film's last record, move only the viewer's camera).
void ViewerKey(uint16_t key) {
    FlightKey = key;
    ApplyFilmInput();
}

std::array<uint8_t, CraftSystemCount> Priorities() {
    std::array<uint8_t, CraftSystemCount> p{};
    for (uint16_t i = 0; i < CraftSystemCount; ++i) p[i] = SystemRepairTable[i].priority;
    return p;
}

class FilmReplay : public MissionFlightTest {
protected:
    // The long demo film (the one past a refill of the input buffer), made.
    Made LongFilm() {
        tools::FilmScript chosen;
        for (const tools::FilmScript& script : tools::DemoFilmScripts())
            if (tools::FilmScriptRecords(script).size() > kInputChunkRecords * kInputRecordBytes) chosen = script;
        return Make(chosen);
    }
    // The first demo film, made.
    Made ShortFilm() { return Make(tools::DemoFilmScripts().front()); }

    // The film of `script`, written where the viewer finds it by FilmName.
    Made Make(const tools::FilmScript& script) {
        Made m;
        m.script = script;
        EXPECT_FALSE(m.script.name.empty());
        InProgram([&] {
            std::string error;
            ASSERT_TRUE(tools::MakeFilm(m.script, m.clip, m.run, true, error)) << error;
        });
        WriteDataFile(m.script.name + ".CLP", m.clip);
        std::strcpy(FilmName, m.script.name.c_str());
        return m;
    }

    void InProgram(const std::function<void()>& body) {
        ASSERT_EQ(Fly(kFlightMode320, "mission\\DEMO.QEN",
                      [&] {
                          InstallDrive = 'c';
                          std::strcpy(InstallDirectory, "QENDEMO");
                          body();
                      }),
                  7)
            << machine->stdoutText();
    }
};

// The first frame whose hash differs and the first block of its snapshot
// that differs; "" when the runs agree.
std::string FirstDifference(const tools::FilmRun& made, const tools::FilmRun& played) {
    for (size_t i = 0; i < made.hashes.size() && i < played.hashes.size(); ++i) {
        if (made.hashes[i] == played.hashes[i]) continue;
        std::string where = "first divergent frame " + std::to_string(made.hashes[i].frame);
        if (i < made.snapshots.size() && i < played.snapshots.size()) {
            const std::vector<uint8_t>& a = made.snapshots[i];
            const std::vector<uint8_t>& b = played.snapshots[i];
            for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
                if (a[k] == b[k]) continue;
                const uint16_t block = FlightSnapshotBlockAt(k);
                where += block == 0 ? ", the random register"
                                    : ", block " + std::to_string(block) + " (" + FlightSnapshotBlockName(block) +
                                          ") at byte " + std::to_string(k - FlightSnapshotBlockOffset(block));
                break;
            }
        }
        return where;
    }
    if (made.hashes.size() != played.hashes.size())
        return "hash points " + std::to_string(made.hashes.size()) + " made, " +
               std::to_string(played.hashes.size()) + " played";
    return "";
}

TEST_F(FilmReplay, EveryDemoFilmReplaysItsFlightExactly) {
    std::vector<Made> films;
    InProgram([&] {
        for (const tools::FilmScript& script : tools::DemoFilmScripts()) {
            Made m{script, {}, {}};
            std::string error;
            ASSERT_TRUE(tools::MakeFilm(script, m.clip, m.run, true, error)) << script.name << ": " << error;
            films.push_back(std::move(m));
        }
    });
    ASSERT_GE(films.size(), 2u);
    bool longFilm = false;
    for (const Made& m : films) {
        WriteDataFile(m.script.name + ".CLP", m.clip);
        const uint32_t records = static_cast<uint32_t>((m.clip.size() - kFilmHeaderBytes - kFlightSnapshotBytes) / 8);
        EXPECT_EQ(m.run.playerStatus, 0) << m.script.name;
        if (records <= kInputChunkRecords) continue;
        // The long film is flown in a craft that may take control.
        longFilm = true;
        const uint8_t t = m.run.playerType;
        EXPECT_TRUE((t >= 5 && t <= 9) || t == 12 || t == 16) << m.script.name << ": type " << int(t);
    }
    EXPECT_TRUE(longFilm) << "no film refills the input buffer";

    // Each film after the others have run; then fast, then once more.
    InProgram([&] {
        for (const Made& m : films) {
            std::strcpy(FilmName, m.script.name.c_str());
            tools::FilmRun played;
            ASSERT_TRUE(tools::PlayFilm(false, played, tools::FilmRecording::Snapshots)) << m.script.name;
            EXPECT_EQ(FirstDifference(m.run, played), "") << m.script.name;
            EXPECT_EQ(played.frames, m.run.frames) << m.script.name;
        }
        for (const Made& m : films) {
            std::strcpy(FilmName, m.script.name.c_str());
            tools::FilmRun fast, again;
            ASSERT_TRUE(tools::PlayFilm(true, fast, tools::FilmRecording::Hashes)) << m.script.name;
            EXPECT_EQ(FirstDifference(m.run, fast), "") << m.script.name << " in fast mode";
            EXPECT_EQ(fast.hashes.size(), m.run.hashes.size()) << m.script.name << " in fast mode";
            ASSERT_TRUE(tools::PlayFilm(false, again, tools::FilmRecording::Hashes)) << m.script.name;
            EXPECT_EQ(FirstDifference(m.run, again), "") << m.script.name << " played again";
        }
    });
}

// The viewer's 3D view (320 x 123 from row 8) as drawn: its palette indices
// hashed.
uint64_t ViewPicture() {
    const pc::IndexedFrame frame = pc::captureIndexed(pc::Machine::current());
    uint64_t h = 0xCBF29CE484222325ull;
    for (int32_t y = kFilmViewRow; y < kFilmViewRow + kFilmViewHeight; ++y) {
        for (int32_t x = 0; x < kFilmViewWidth; ++x) {
            h ^= frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
            h *= 0x100000001B3ull;
        }
    }
    return h;
}

// A key at a record of the film: `record` is the count played when it is
// pressed; `stillPasses` more viewer passes follow a pause.
struct FilmAction {
    uint32_t record;
    uint16_t key;
    int stillPasses = 0;
};

struct ViewedFrame {
    uint32_t record;
    uint64_t picture;
    bool still;
};

// The film in the viewer, pass by pass as its loop runs, from its start
// (R): each action in order when its record comes up (a rewind starts the
// count again), its key taken by the pass it falls in; every picture drawn
// at the film's own pace, and those of the still film.
std::vector<ViewedFrame> Watch(const std::vector<FilmAction>& actions) {
    std::vector<ViewedFrame> seen;
    const auto pass = [&](uint16_t key) {
        if (key != 0) {
            // As the pass's own poll leaves them: nothing else pressed.
            StickTurn = 0;
            StickPitch = 0;
            ControlButtons = 0;
            ViewerKey(key);
        }
        const bool still = FilmPlaying == 0;
        FilmViewerPass();
        if (FilmFastMode == 0) seen.push_back({RecordsPlayed, ViewPicture(), still});
    };
    pass('r');
    size_t next = 0;
    for (;;) {
        if (next < actions.size() && actions[next].record == RecordsPlayed) {
            const FilmAction& a = actions[next++];
            pass(a.key);
            for (int i = 0; i < a.stillPasses; ++i) pass(0);
        } else if (FilmPlaying != 0) {
            pass(0);
        } else {
            EXPECT_EQ(next, actions.size()) << "the film stopped before an action";
            return seen;
        }
    }
}

// What the viewer shows is the film's alone: played again, paused for a
// while, rewound midway or after fast mode, every frame it plays at a
// record is the one a straight play drew there, and a still film stays as
// it is, at the start as after a rewind.
TEST_F(FilmReplay, TheViewerShowsTheSameFramesHoweverTheFilmIsPlayed) {
    const Made m = ShortFilm();
    InProgram([&] {
        StartFilmFlight();
        ASSERT_TRUE(StartFilmViewer());
        StartFilmViewerLoop();
        std::vector<uint64_t> played(m.run.frames + 1, 0);
        std::map<uint32_t, uint64_t> still;  // the first still picture at a record
        const auto check = [&](const ViewedFrame& f) {
            if (f.still) {
                EXPECT_EQ(f.picture, still.emplace(f.record, f.picture).first->second)
                    << "the still film at record " << f.record;
            } else {
                ASSERT_LE(f.record, m.run.frames);
                EXPECT_EQ(f.picture, played[f.record]) << "the frame of record " << f.record;
            }
        };
        const std::vector<ViewedFrame> straight = Watch({{0, 'p'}});
        ASSERT_EQ(straight.size(), m.run.frames + 1);
        for (const ViewedFrame& f : straight) {
            if (!f.still) played[f.record] = f.picture;
            check(f);
        }
        EXPECT_GT(std::set<uint64_t>(played.begin() + 1, played.end()).size(), size_t{m.run.frames} / 2)
            << "the film moves";

        const std::vector<ViewedFrame> watched = Watch({
            {0, 'a'}, {150, 'r'}, {0, 'a'}, {0, 'p'},  // fast mode, rewound
            {60, 'p', 7}, {60, 'p'},                    // paused twice
            {250, 'p', 7}, {250, 'p'},
            {350, 'r'}, {0, 'p'},                       // rewound midway
        });
        size_t stills = 0;
        for (const ViewedFrame& f : watched) {
            check(f);
            stills += f.still ? 1 : 0;
        }
        EXPECT_EQ(stills, 19u) << "after each rewind, after fast mode and while paused";
        EXPECT_EQ(watched.size(), stills + 350 + m.run.frames) << "every frame before and after the last rewind";
        EXPECT_EQ(watched.back().record, m.run.frames) << "played to the end";
        EndFilmFlight();
    });
}

// A film of N records (every frame drawn) plays N frames and then stands
// at its end.
TEST_F(FilmReplay, AFilmOfNRecordsPlaysNFrames) {
    tools::FilmScript script;
    script.name = "COUNT";
    script.mission = "mission\\DEMO.QEN";
    script.steps = {{InputRecord{0, 1000, 0, 0, 4}, 77}, {InputRecord{0, 0, 0, 0, 0}, 3}};  // ticks 0 count as 4
    std::vector<uint8_t> clip;
    tools::FilmRun made;
    InProgram([&] {
        std::string error;
        ASSERT_TRUE(tools::MakeFilm(script, clip, made, false, error)) << error;
    });
    EXPECT_EQ(made.frames, 80u);
    WriteDataFile("COUNT.CLP", clip);
    InProgram([&] {
        std::strcpy(FilmName, "COUNT");
        tools::FilmRun played;
        ASSERT_TRUE(tools::PlayFilm(false, played, tools::FilmRecording::Hashes));
        EXPECT_EQ(played.frames, 80u);
        EXPECT_EQ(RecordsPlayed, 80u);
        EXPECT_EQ(FirstDifference(made, played), "");
    });
}

// R, pressed after the input buffer's first refill, reads the first chunk
// again and the film then plays as it did the first time.
TEST_F(FilmReplay, RestartPastTheFirstRefillRereadsTheFirstChunkAndPlaysTheSameHashes) {
    const Made m = LongFilm();
    const uint32_t records = static_cast<uint32_t>((m.clip.size() - kFilmHeaderBytes - kFlightSnapshotBytes) / 8);
    ASSERT_GT(records, kInputChunkRecords + 200u);
    InProgram([&] {
        bool restarted = false;
        uint32_t restartedAt = 0;
        tools::FilmRun played;
        const auto restart = [&](uint32_t frame) {
            if (restarted || RecordsPlayed < kInputChunkRecords + 100) return false;
            restarted = true;
            restartedAt = frame;
            ViewerKey('r');
            EXPECT_EQ(RecordsPlayed, 0u);
            EXPECT_EQ(RecordsInBuffer, 0u);
            EXPECT_EQ(FilmPlaying, 0);
            EXPECT_EQ(FilmRecord, FilmInputBuffer);
            const uint8_t* buffer = FlightGlobals.buffers.inputBuffer;
            EXPECT_TRUE(std::equal(buffer, buffer + kInputChunkRecords * kInputRecordBytes, ClipRecord(m.clip, 0)))
                << "the buffer does not hold the first chunk";
            ViewerKey('p');
            return true;
        };
        ASSERT_TRUE(tools::PlayFilm(false, played, tools::FilmRecording::Snapshots, restart));
        ASSERT_TRUE(restarted);
        EXPECT_GT(restartedAt, m.run.frames / 2);
        EXPECT_EQ(FirstDifference(m.run, played), "") << "after the restart at frame " << restartedAt;
        EXPECT_EQ(played.frames, m.run.frames);
        EXPECT_EQ(RecordsPlayed, records);
    });
}

// Each visit to the pages in the long film is read back as its five
// records: the frame's key and the page it was left on, the targets and
// the repair priorities the records hold; a visit left at once changes
// nothing, the damage-control visit a priority, the map visit the target.
TEST_F(FilmReplay, TheLongFilmsPageVisitsSetWhatTheirRecordsHold) {
    const Made m = LongFilm();
    std::vector<const tools::FilmScriptStep*> visits;
    for (const tools::FilmScriptStep& step : m.script.steps)
        if (step.visit != tools::FilmPageVisit::None) visits.push_back(&step);
    const std::vector<uint32_t> at = tools::FilmPageKeyRecords(m.script);
    ASSERT_EQ(at.size(), visits.size());
    bool repair = false, target = false;
    for (const tools::FilmScriptStep* v : visits) {
        repair = repair || v->visit == tools::FilmPageVisit::RepairFirst;
        target = target || v->visit == tools::FilmPageVisit::NextTarget;
    }
    EXPECT_TRUE(repair && target && visits.size() >= 4);

    InProgram([&] {
        size_t next = 0;
        uint16_t targetBefore = 0;
        std::array<uint8_t, CraftSystemCount> prioritiesBefore{};
        const auto check = [&](uint32_t) {
            if (next >= at.size()) return false;
            if (RecordsPlayed == at[next]) {
                targetBefore = CurrentTarget;
                prioritiesBefore = Priorities();
                EXPECT_EQ(ReadInputRecord(ClipRecord(m.clip, at[next])).key, visits[next]->record.key);
            } else if (RecordsPlayed > at[next]) {
                const std::string which = "visit " + std::to_string(next) + " ('" +
                                          std::string(1, char(visits[next]->record.key)) + "')";
                EXPECT_EQ(RecordsPlayed, at[next] + 1 + kPageEventRecords) << which;
                PageEventRecords records{};
                for (uint32_t k = 0; k < records.size(); ++k)
                    std::copy_n(ClipRecord(m.clip, at[next] + 1 + k), kInputRecordBytes, records[k].data());
                const PageEvent e = DecodePageEvent(records, kPageEventRecords);
                EXPECT_TRUE(PageEventValid(e, kPageEventRecords)) << which;
                EXPECT_EQ(e.flightKey, visits[next]->record.key) << which;
                const std::string pages = "gmld";
                EXPECT_EQ(e.result, static_cast<int16_t>(pages.find(char(e.flightKey)))) << which;
                EXPECT_EQ(e.currentTarget, CurrentTarget) << which;
                EXPECT_EQ(e.priorities, Priorities()) << which;
                const bool moved = visits[next]->visit == tools::FilmPageVisit::NextTarget;
                const bool reordered = visits[next]->visit == tools::FilmPageVisit::RepairFirst;
                EXPECT_EQ(CurrentTarget != targetBefore, moved) << which;
                EXPECT_EQ(Priorities() != prioritiesBefore, reordered) << which;
                ++next;
            }
            return false;
        };
        tools::FilmRun played;
        ASSERT_TRUE(tools::PlayFilm(false, played, tools::FilmRecording::Hashes, check));
        EXPECT_EQ(next, at.size());
        EXPECT_EQ(played.hashes, m.run.hashes);
    });
}

}  // namespace
