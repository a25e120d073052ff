// The debrief room: its hot-spots, reactive actors and captions by mission
// side, the pointer by the outcome, continue and fly again with what they
// save, the reactive actors' cels by counter, and a missing room file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/pilot.h"
#include "game/front/debrief.h"
#include "game/sim/goals.h"
#include "game/flight/missionflight.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "lib/present/xview.h"
#include "tests/front/briefing_fixture.h"

namespace {

// Room runs the debrief screen (190) under a scripted click sequence and returns the screen it
// leads to. Outcome sets the side, mission state and goal states the room reads. Actors loads the
// room's film to list the actors the block hook keeps.
class DebriefTest : public fronttest::BriefingFixture {
protected:
    ScreenId Room(const Script& script, ScreenId previous = 100) {
        // The previous screen defaults to 100, which is neither head screen (191, 192) that the
        // pointer rows vary.
        return RunScripted(RunDebrief, script, 190, previous);
    }
    void Outcome(bool won, int16_t side = 0) {
        Career.missionSide = side;
        MissionState = 3;  // flown back
        // The first two goal states are 1 on a win and 2 on a loss; the third stays 0.
        GoalLevelStates = {static_cast<uint8_t>(won ? 1 : 2), static_cast<uint8_t>(won ? 1 : 2), 0};
    }
    // The film's actors the block hook keeps on a side, by name, with the
    // tick each was given.
    std::vector<std::string> Actors(int16_t side) {
        // The side is set before the film loads because the block hook decides by it which actors
        // stay.
        Career.missionSide = side;
        std::vector<std::string> names;
        EXPECT_TRUE(Runs([&] {
            XResFile* file = OpenResourceFile("debrief.pqd");
            ASSERT_NE(file, nullptr);
            const XRect whole{0, 0, 200, 320};
            // The film covers the whole screen, 200 rows by 320 columns, and DebriefBlockHook runs
            // on each block, so actors on another side are gone and kept ones carry their tick.
            ASSERT_NE(XFilmLoadEx("debrief", &whole, 0, 0, 0, DebriefBlockHook), nullptr);
            for (XActor* a = XActorFirst(); a != nullptr; a = a->next) {
                // The name is an 8-byte field that need not end in a terminator, so strnlen bounds
                // it.
                std::string name(a->name, strnlen(a->name, 8));
                // Each known tick becomes a suffix, so one string shows both the actor and its
                // role; react actors also show their user value.
                if (a->tick == DebriefReactTick) name += " react " + std::to_string(a->user);
                if (a->tick == DebriefCaptionTick) name += " caption";
                if (a->tick == DebriefDoorTick) name += " door";
                names.push_back(name);
            }
            // The films, actors and resource file are freed so the next call, or the room run
            // after it, starts from an empty actor chain.
            XFilmFreeChain(XFilmGetList());
            XActorFreeChain(XActorFirst());
            XResCloseFile(file);
        }));
        // Sorting makes the comparison independent of the chain's order; the expected lists are
        // sorted the same way.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DebriefTest, HotSpotsActorsAndCaptionsBySide) {
    struct Row {
        int16_t side;
        std::vector<std::string> kept;
        ScreenId officer, agent;  // clicks on the heads (0: nothing, then continue)
    };
    // These three are kept on every side and appended to each row's list.
    const std::vector<std::string> common = {"dbdoor door", "dbgate door", "dbroom"};
    const Row rows[] = {
        {0,
         {"dbagent react 3", "dbcapt caption", "dblamp react 1", "dbofficr react 0", "dbscreen react 2", "dbsign3",
          "dbsign7", "dbsign8"},
         191, 192},
        {1,
         {"dbcapt caption", "dblamp react 1", "dbofficr react 0", "dbscreen react 2", "dbsign3", "dbsign6",
          "dbsign7"},
         191, 0},
        {2, {"dbagent react 3", "dbcapt2 caption", "dbsign5", "dbsign8"}, 0, 192},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.side);
        std::vector<std::string> kept = row.kept;
        kept.insert(kept.end(), common.begin(), common.end());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(Actors(row.side), kept);
        Outcome(true, row.side);
        // With no mission of the tour done, continue leads to 180 rather than ending the tour.
        CurrentPilotRecord.tourMissions[CurrentPilotRecord.currentTour] = 0;
        // The first click, at (100, 60), is on the officer and the second is on continue. Side 2
        // keeps no officer, so its first click does nothing and continue's 180 comes back.
        EXPECT_EQ(Room(Then(Click(1000, 100, 60), Click(2000, 160, 80))), row.officer != 0 ? row.officer : 180);
        // The agent's head is at (270, 90); side 1 keeps no agent, so it gets 180.
        EXPECT_EQ(Room(Then(Click(1000, 270, 90), Click(2000, 160, 80))), row.agent != 0 ? row.agent : 180);
    }
}

TEST_F(DebriefTest, ThePointerStartsByTheOutcome) {
    struct Row {
        bool won;
        ScreenId previous;
        int16_t side;
        ScreenId next;  // what a click where the pointer starts leads to
    };
    const Row rows[] = {
        {false, 191, 0, 180},  // (74, 100): beside fly again, then continue
        {true, 191, 0, 192},   // (280, 120): the agent
        {true, 191, 1, 180},   // (180, 100): continue
        {true, 192, 0, 180},
    };
    for (const Row& row : rows) {
        // The trace names the row by its previous screen and outcome, the two inputs that pick the
        // start.
        SCOPED_TRACE(std::to_string(row.previous) + (row.won ? " won" : " lost"));
        Outcome(row.won, row.side);
        ASSERT_TRUE(Runs([] { ASSERT_TRUE(SetMissionName("CONVOY")); }));
        CurrentPilotRecord.tourMissions[CurrentPilotRecord.currentTour] = 0;
        Career.launchScene = 0;
        Loadout.warheadChoice = 0;
        Loadout.beamChoice = 0;
        // The click at (-1, -1) lands where the pointer starts. For example, a lost mission on
        // side 0 starts at (74, 100), which hits nothing, so the second click, on continue, gives
        // 180.
        EXPECT_EQ(Room(Then(Click(1000, -1, -1), Click(2000, 160, 80)), row.previous), row.next);
    }
}

TEST_F(DebriefTest, ContinueEndsTheTourAfterItsLastMission) {
    Outcome(true);
    const uint8_t tour = CurrentPilotRecord.currentTour;
    int16_t missions = 0;
    ASSERT_TRUE(Runs([&] { missions = GetTourMissionCount(tour); }));
    // At least two missions are needed so that missions - 1 is a tour not yet finished.
    ASSERT_GT(missions, 1);
    // One mission short, continue goes on to 180. At the full count it leads to 110 and marks the
    // tour's status 3.
    CurrentPilotRecord.tourMissions[tour] = static_cast<uint8_t>(missions - 1);
    EXPECT_EQ(Room(Click(1000, 160, 80)), 180);
    CurrentPilotRecord.tourMissions[tour] = static_cast<uint8_t>(missions);
    EXPECT_EQ(Room(Click(1000, 160, 80)), 110);
    EXPECT_EQ(CurrentPilotRecord.tourStatus[tour], 3);
}

TEST_F(DebriefTest, FlyAgainPutsTheWonMissionBack) {
    struct Row {
        const char* what;
        bool won;
        bool temporary;  // a temporary copy taken before the flight
        uint8_t doneAfter;
    };
    const Row rows[] = {
        {"won, with the copy", true, true, 2},
        {"won, without it", true, false, 2},
        {"lost", false, false, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Outcome(row.won);
        const uint8_t tour = CurrentPilotRecord.currentTour;
        CurrentPilotRecord.tourMissions[tour] = 2;
        // Any temporary pilot left by the previous row is removed, so the "without it" row runs
        // with none.
        std::remove((tree.install / "__TEMP__.KPL").string().c_str());
        if (row.temporary) {
            // The temporary copy is taken while the record shows 2 missions done, as before the
            // flight.
            ASSERT_TRUE(Runs([] { ASSERT_EQ(WriteTempPilot(), 1); }));
        }
        // The flight's results.
        CurrentPilotRecord.tourMissions[tour] = 3;
        // The pilot file is saved with 3 done, so the reload below shows what fly again itself
        // wrote.
        ASSERT_TRUE(Runs([] { SaveCurrentPilot(); }));
        Career.launchScene = 0;
        Loadout.warheadChoice = 0;
        Loadout.beamChoice = 0;
        // The click at (30, 100) is fly again, which leads to screen 4. A won mission goes back to
        // 2 done, with or without the copy; a lost one stays at 3.
        EXPECT_EQ(Room(Click(1000, 30, 100)), 4);
        EXPECT_EQ(CurrentPilotRecord.tourMissions[tour], row.doneAfter);
        // ACE is reloaded from disk to show the count was saved, not only held in memory.
        ASSERT_TRUE(Runs([] { ASSERT_EQ(LoadPilot("ACE"), 1); }));
        EXPECT_EQ(CurrentPilotRecord.tourMissions[tour], row.doneAfter) << "as saved";
    }
}

TEST_F(DebriefTest, ReactiveCelsByCounter) {
    struct Row {
        int16_t kind;
        std::vector<int16_t> cels;    // counters 0..10
        std::vector<int16_t> layers;  // kind 0 only
    };
    // Each entry is the cel for counters 0 to 10. For kind 0, counters 0 to 5 give cel 0 on layer
    // 30, and from 6 the cel is 1 to 3 on layer 15.
    const Row rows[] = {
        {0, {0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3}, {30, 30, 30, 30, 30, 30, 15, 15, 15, 15, 15}},
        {1, {0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2}, {}},
        {2, {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3}, {}},
        {3, {0, 1}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        std::vector<int16_t> cels, layers;
        for (int16_t c = 0; c < static_cast<int16_t>(row.cels.size()); ++c) {
            // The layer starts at 0, so the empty expected lists require kinds 1 to 3 to write a
            // value below 0.
            int16_t layer = 0;
            cels.push_back(DebriefReactCel(row.kind, c, &layer));
            if (layer >= 0) layers.push_back(layer);
        }
        EXPECT_EQ(cels, row.cels);
        EXPECT_EQ(layers, row.layers);
    }
}

TEST_F(DebriefTest, CaptionsNameTheHotSpots) {
    const uint8_t tour = CurrentPilotRecord.currentTour;
    std::vector<std::string> texts;
    ASSERT_TRUE(Runs([&] {
        CurrentPilotRecord.tourMissions[tour] = 0;
        // With no mission done, caption 0 reads "Next mission"; once every mission of the tour is
        // done it reads "Tour complete". Ids 1 to 3 name the officer, the agent and fly again.
        texts.push_back(DebriefCaptionText(0));
        CurrentPilotRecord.tourMissions[tour] = static_cast<uint8_t>(GetTourMissionCount(tour));
        for (int16_t id = 0; id < 4; ++id) texts.push_back(DebriefCaptionText(id));
    }));
    EXPECT_EQ(texts, (std::vector<std::string>{"Next mission", "Tour complete", "Ask the officer", "Ask the agent",
                                               "Fly it again"}));
}

// The counters rise while the caption shows the watched hot-spot (the
// officer's 1 for kinds 0..2, the agent's 2 for kind 3) and fall after.
TEST_F(DebriefTest, ReactiveActorsFollowTheCaption) {
    // Side 0 keeps both heads and the caption, so all three are found.
    Career.missionSide = 0;
    std::vector<int16_t> officer, agent, layers;
    ASSERT_TRUE(Runs([&] {
        XResFile* file = OpenResourceFile("debrief.pqd");
        const XRect whole{0, 0, 200, 320};
        ASSERT_NE(XFilmLoadEx("debrief", &whole, 0, 0, 0, DebriefBlockHook), nullptr);
        XActor *o = nullptr, *a = nullptr, *caption = nullptr;
        for (XActor* x = XActorFirst(); x != nullptr; x = x->next) {
            if (std::strncmp(x->name, "dbofficr", 8) == 0) o = x;
            if (std::strncmp(x->name, "dbagent", 8) == 0) a = x;
            if (x->tick == DebriefCaptionTick) caption = x;
        }
        ASSERT_TRUE(o != nullptr && a != nullptr && caption != nullptr);
        // For frames 0 to 11 the caption shows hot-spot 1; from frame 12 it is cleared and hidden.
        for (int32_t f = 0; f < 16; ++f) {
            if (f < 12) {
                caption->userA = 1;
                caption->userB = 1;
            } else {
                caption->userA = 0;
                XActorHide(caption);
            }
            DebriefReactTick(o, f);
            DebriefReactTick(a, f);
            int16_t cel = 0, fraction = 0;
            XActorGetFrame(o, &cel, &fraction);
            officer.push_back(cel);
            layers.push_back(XActorGetLayer(o));
            XActorGetFrame(a, &cel, &fraction);
            agent.push_back(cel);
        }
        XFilmFreeChain(XFilmGetList());
        XActorFreeChain(XActorFirst());
        XResCloseFile(file);
    }));
    // The officer holds cel 0 for five frames, climbs to 3 by frame 9, then falls back once the
    // caption goes. Its layer drops from 30 to 15 with cel 1. The agent watches hot-spot 2 and
    // stays at cel 0.
    EXPECT_EQ(officer, (std::vector<int16_t>{0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 2, 2, 1, 1}));
    EXPECT_EQ(layers, (std::vector<int16_t>{30, 30, 30, 30, 30, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}));
    EXPECT_EQ(agent, std::vector<int16_t>(16, 0));
}

TEST_F(DebriefTest, AMissingFileEndsTheGameNamingIt) {
    const std::vector<uint8_t> pilot = Bytes("ACE.KPL");
    // Without DEBRIEF.PQD the room returns 0 and prints the file's path. The pilot bytes are
    // compared afterwards to show nothing was written to ACE.KPL.
    std::filesystem::remove(tree.install / "RESOURCE" / "DEBRIEF.PQD");
    machine->clearStdout();
    EXPECT_EQ(Room(Click(1000, 160, 80)), 0);
    EXPECT_NE(machine->stdoutText().find("RESOURCE\\DEBRIEF.PQD: the file cannot be opened\n"), std::string::npos)
        << machine->stdoutText();
    EXPECT_EQ(Bytes("ACE.KPL"), pilot);
}

}  // namespace
