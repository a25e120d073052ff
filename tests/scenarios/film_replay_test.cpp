// The replay check: every demo film, made by the film generator, plays back
// through the viewer's own path (LoadFilmClip, start.rpy, input.spl,
// StartPlayback) after other flights have run in the same memory, and gives
// the generator's state hash at every hash point: in fast mode too, and when
// played a second time. A difference names the first frame and the first
// snapshot block that differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/filmsnap.h"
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

class FilmReplay : public MissionFlightTest {
protected:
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
            ASSERT_TRUE(tools::PlayFilm(false, played, true)) << m.script.name;
            EXPECT_EQ(FirstDifference(m.run, played), "") << m.script.name;
            EXPECT_EQ(played.frames, m.run.frames) << m.script.name;
        }
        for (const Made& m : films) {
            std::strcpy(FilmName, m.script.name.c_str());
            tools::FilmRun fast, again;
            ASSERT_TRUE(tools::PlayFilm(true, fast, false)) << m.script.name;
            EXPECT_EQ(FirstDifference(m.run, fast), "") << m.script.name << " in fast mode";
            EXPECT_EQ(fast.hashes.size(), m.run.hashes.size()) << m.script.name << " in fast mode";
            ASSERT_TRUE(tools::PlayFilm(false, again, false)) << m.script.name;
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
        ASSERT_TRUE(tools::PlayFilm(false, played, false));
        EXPECT_EQ(played.frames, 80u);
        EXPECT_EQ(RecordsPlayed, 80u);
        EXPECT_EQ(FirstDifference(made, played), "");
    });
}

}  // namespace
