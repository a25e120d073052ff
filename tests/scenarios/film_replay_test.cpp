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
        Made m;
        for (const tools::FilmScript& script : tools::DemoFilmScripts())
            if (tools::FilmScriptRecords(script).size() > kInputChunkRecords * kInputRecordBytes) m.script = script;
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
