/*
 * Builds the career text of the demo's ships and tours and packs each into its own PQD container.
 * Other writers add their pictures, films and models to those containers. It also derives
 * CONVOY.QEN from DEMO.QEN. DemoWriteFront writes the ship and battle containers into both trees,
 * encodes CONVOY.QEN once and writes the same bytes to both trees. It then calls the game text,
 * briefing, debrief, talk and map writers in turn.
 */
#include "tools/lib/demo_front.h"

#include <stdexcept>
#include <string>

#include "tools/lib/demo_briefing.h"
#include "tools/lib/demo_combat.h"
#include "tools/lib/demo_debrief.h"
#include "tools/lib/demo_missionmap.h"
#include "tools/lib/demo_talk.h"
#include "tools/lib/demo_training.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/demo_scenes.h"
#include "tools/lib/demo_tourdesk.h"
#include "tools/lib/gametext.h"

namespace tools {

// These numbers set both the file names SHIPn and BATTLEn and the arguments passed to the text
// builders.
const int kDemoShips[3] = {1, 2, 6};
const int kDemoBattles[3] = {1, 2, 3};

namespace {

// The lines of a mission: its name and a short description.
TextGroup MissionLines(const std::string& mission, const std::string& what) {
    // Three lines per mission: "Mission NAME", the description, and a fixed closing line.
    return {"Mission " + mission, what, "Good hunting."};
}

}  // namespace

const char* const kBlankLine = " ";

// Groups follow the header's order. Ship 1 lists DEMO and HYPER in group 5, and their lines form
// groups 6 and 7. Group 4 holds the launch scene's and launch screen's names, which
// DemoShipContainer reads back.
std::vector<TextGroup> DemoShipText(int ship) {
    switch (ship) {
        case 1:
            return {
                {"Lance (light fighter)"},
                {"ship1.pqd", "lance", "0 -1250 0"},
                {"ship1.pqd", "lance", "0 -1150 20"},
                {"ship1.pqd", "lance", "The Lance is the fleet's light", "fighter: fast, well shielded",
                 "for its size, with two lasers", "and a light launcher.", "It carries no hyperdrive.", kBlankLine},
                {"launch1", "lscreen1"},
                {"DEMO", "HYPER"},
                MissionLines("DEMO", "Guard the freighters."),
                MissionLines("HYPER", "Strike from hyperspace."),
            };
        case 2:
            return {
                {"Needle (interceptor)"},
                {"ship2.pqd", "needle", "0 -1350 0"},
                {"ship2.pqd", "needle", "0 -1250 20"},
                {"ship2.pqd", "needle", "The Needle is a captured", "interceptor: the fastest craft",
                 "in the fleet, with thin shields.", kBlankLine},
                {"launch2", "lscreen2"},
                {"CONVOY"},
                MissionLines("CONVOY", "Fly the convoy's escort."),
            };
        case 6:
            return {
                {"Maul (heavy bomber)"},
                {"ship6.pqd", "maul", "0 -900 0"},
                {"ship6.pqd", "maul", "0 -800 20"},
                {"ship6.pqd", "maul", "The Maul is a heavy bomber:", "slow, armoured, with four",
                 "launchers for the fleet's", "capital targets.", kBlankLine},
                {"launch6", "lscreen6"},
                {"DEMO"},
                MissionLines("DEMO", "Destroy the raiders' carrier."),
            };
        // Any ship outside 1, 2 and 6 has no text and throws.
        default: throw std::runtime_error("no demo text for ship " + std::to_string(ship));
    }
}

std::vector<TextGroup> DemoBattleText(int battle) {
    struct Tour {
        const char* title;
        const char* done;
        const char* picture;
        const char* caption;
        const char* rectangle;
        std::vector<std::string> missions;
    };
    // One entry per battle, indexed battle - 1. A mission may appear more than once in a tour, and
    // each appearance gets its own lines.
    static const Tour tours[3] = {
        {"Border Patrol", "Border Patrol - complete", "tour1", "The border lanes", "24 10 104 50",
         {"DEMO", "HYPER", "DEMO", "HYPER", "DEMO", "HYPER", "DEMO", "HYPER"}},
        {"Convoy Duty", "Convoy Duty - complete", "tour2", "The long convoy", "16 8 112 52",
         {"DEMO", "HYPER", "DEMO", "HYPER", "CONVOY", "DEMO"}},
        {"The Relay War", "The Relay War - complete", "tour3", "Relays in the dark", "32 12 96 48",
         {"CONVOY", "DEMO", "HYPER"}},
    };
    // Only battles 1..3 exist; any other number throws before the table is indexed.
    if (battle < 1 || battle > 3) throw std::runtime_error("no demo text for battle " + std::to_string(battle));
    const Tour& t = tours[battle - 1];
    std::vector<TextGroup> groups = {
        {t.title, t.done},
        {"Briefing", "Orders", "Debriefing"},
        {t.picture, t.caption, t.rectangle},
        t.missions,
    };
    for (size_t m = 0; m < t.missions.size(); ++m) {
        // Builds a description that counts from 1. Battle 2's fifth mission reads "Tour 2, mission
        // 5 of Convoy Duty."
        groups.push_back(MissionLines(t.missions[m], "Tour " + std::to_string(battle) + ", mission " +
                                                         std::to_string(m + 1) + " of " + std::string(t.title) + "."));
    }
    return groups;
}

PqdContainer DemoShipContainer(int ship) {
    PqdContainer c;
    PqdAdd(c, "TEXT", "ship" + std::to_string(ship), TextBytes(DemoShipText(ship)));
    // Only ship 1 gets a launch scene and launch screen film. Their names come from group 4,
    // strings 0 and 1, which for ship 1 are "launch1" and "lscreen1".
    if (ship == 1) DemoAddLaunchScene(c, DemoShipText(ship)[4][0]);
    if (ship == 1) DemoAddLaunchScreenFilm(c, DemoShipText(ship)[4][1]);
    DemoAddShipModels(c, ship);
    DemoAddCombatPicture(c, ship);
    DemoAddTrainingPicture(c, ship);
    return c;
}

PqdContainer DemoBattleContainer(int battle) {
    PqdContainer c;
    const std::vector<TextGroup> text = DemoBattleText(battle);
    PqdAdd(c, "TEXT", "battle" + std::to_string(battle), TextBytes(text));
    // The tour picture is named by group 2's first string, "tour1" for battle 1.
    DemoAddTourPicture(c, battle, text[2][0]);
    return c;
}

// Starts from a copy of DEMO.QEN's mission; if more than one entry has that name, the last one is
// used. If none matches, it starts from a default QenMission.
QenMission DemoConvoyMission() {
    QenMission m;
    for (const DemoMissionFile& file : DemoMissionFiles()) {
        if (std::string(file.fileName) == "DEMO.QEN") m = file.mission;
    }
    m.header.flags = 1;  // side 0: both talking heads
    DemoConvoyBattle(m);
    DemoAddConvoyBriefing(m);
    return m;
}

// All ship and battle containers go to both trees before CONVOY.QEN is encoded.
void DemoWriteFront(DemoTree& tree) {
    for (const auto& root : {tree.install, tree.cd}) {
        for (int ship : kDemoShips) {
            DemoWritePqd(tree, root / "RESOURCE" / ("SHIP" + std::to_string(ship) + ".PQD"), DemoShipContainer(ship),
                         PqdForm::Directory, "craft text \"ship" + std::to_string(ship) + "\"");
        }
        for (int battle : kDemoBattles) {
            DemoWritePqd(tree, root / "RESOURCE" / ("BATTLE" + std::to_string(battle) + ".PQD"),
                         DemoBattleContainer(battle), PqdForm::Directory,
                         "tour text \"battle" + std::to_string(battle) + "\"");
        }
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // Encoding happens once, before any CONVOY.QEN is written, so a failure leaves neither tree
    // with that file.
    if (!QenEncode(DemoConvoyMission(), QenLayout::Newer, bytes, error)) {
        throw std::runtime_error("CONVOY.QEN: " + error);
    }
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWrite(tree, root / "MISSION" / "CONVOY.QEN", bytes, "DEMO.QEN's battle, side 0, briefing map positions");
    }
    DemoWriteGameText(tree);
    DemoWriteBriefingRoom(tree);
    DemoWriteDebriefRoom(tree);
    DemoWriteTalkRoom(tree);
    DemoWriteMissionMap(tree);
}

}  // namespace tools
