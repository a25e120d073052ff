#include "tools/lib/demo_missions.h"

#include <stdexcept>

namespace tools {

namespace {

// Sides.
constexpr uint8_t kHostile = 0;
constexpr uint8_t kPlayerSide = 1;
constexpr uint8_t kTraders = 2;
// The pirates are a side of their own whose name marks it hostile; IFF 4
// is left unused, as the flight counts it hostile but colours it as the
// player's side.
constexpr uint8_t kPirates = 5;

// Trigger conditions and selection kinds used here.
constexpr uint8_t kAlways = 0;
constexpr uint8_t kArrived = 1;
constexpr uint8_t kDestroyed = 2;
constexpr uint8_t kLeftBattle = 12;
constexpr uint8_t kByGroup = 1;
constexpr uint8_t kBySide = 5;
// Amounts of triggers and goal records; amount codes of group goals.
constexpr uint8_t kAll = 0;
constexpr uint8_t kHalf = 2;
constexpr uint8_t kAtLeastOne = 4;
constexpr uint8_t kGoalAll = 0;
constexpr uint8_t kGoalHalf = 1;
// Backdrop objects' craft code; the briefing map's waypoint and how far it
// spreads waypoint 0.
constexpr int8_t kBackdropCraft = 87;
constexpr int kMapWaypoint = 14;
constexpr int16_t kMapSpread = 12;

// Arrives when `trigger` holds, `minutes`:`seconds` later.
void ArrivesOn(FlightGroup& g, Trigger trigger, int8_t minutes, int8_t seconds) {
    g.arrival[0] = trigger;
    g.arrivalDelayMinutes = minutes;
    g.arrivalDelaySeconds = seconds;
}

// Attack craft of either side.
FlightGroupOrder Attack(uint8_t side, uint8_t otherSide, uint8_t throttle = 10) {
    FlightGroupOrder o;
    o.code = 7;
    o.throttle = throttle;
    o.kind3 = kBySide;
    o.value3 = side;
    o.kind4 = kBySide;
    o.value4 = otherSide;
    o.primaryJoin = 1;
    return o;
}

FlightGroupOrder Order(uint8_t code, uint8_t throttle, uint8_t amountA) {
    FlightGroupOrder o;
    o.code = code;
    o.throttle = throttle;
    o.amountA = amountA;
    return o;
}

// An order aimed at one flight group.
FlightGroupOrder AtGroup(uint8_t code, uint8_t group, uint8_t throttle, uint8_t amountA) {
    FlightGroupOrder o = Order(code, throttle, amountA);
    o.kind3 = kByGroup;
    o.value3 = group;
    o.primaryJoin = 1;
    return o;
}

MissionMessage Message(const char* text, Trigger trigger, uint8_t delay = 0) {
    MissionMessage m;
    QenSetText(m.text, text);
    m.triggers[0] = trigger;
    m.triggers[1] = QenNever();
    m.join = 1;
    m.delay = delay;
    return m;
}

MissionGoalRecord Goal(Trigger first, Trigger second, uint8_t join) {
    MissionGoalRecord g;
    g.triggers[0] = first;
    g.triggers[1] = second;
    g.join = join;
    return g;
}

// The groups carry the mission's goals themselves: the goal records stay,
// never met, so that the goals page lists each goal once.
void GoalsCarriedByGroups(QenMission& m) {
    for (MissionGoalRecord& goal : m.goals) {
        goal.triggers[0] = QenNever();
        goal.triggers[1] = QenNever();
    }
}

// The briefing map's positions (waypoint 14): waypoint 0 spread out, for
// every group but the backdrop objects, whose waypoint 0 is a cell of the
// sky.
void MapPositions(QenMission& m) {
    for (FlightGroup& g : m.groups) {
        if (g.craftCode == kBackdropCraft) continue;
        g.waypointX[kMapWaypoint] = static_cast<int16_t>(g.waypointX[0] * kMapSpread);
        g.waypointY[kMapWaypoint] = static_cast<int16_t>(g.waypointY[0] * kMapSpread);
        g.waypointZ[kMapWaypoint] = g.waypointZ[0];
        g.waypointSet[kMapWaypoint] = 1;
    }
}

// Appends a briefing event: time, code, operands.
void Event(MissionBriefing& b, size_t& at, std::initializer_list<int16_t> words) {
    for (int16_t w : words) b.block[at++] = w;
}

// ------------------------------------------------------------------ DEMO.QEN

enum DemoGroup : uint8_t {
    kAlpha,
    kRaiders,
    kHeavies,
    kCarrier,
    kVipers,
    kFreight,
    kShuttle,
    kEscort,
    kMines,
    kRelay,
    kRocks,
    kPlanet,
    kMoon,
    kNebula,
    kBandits,
    kHelpers,
    kTender,
    kWasps,
    kPatrol,
    kMechanic,
    kGuns,
};

// The groups that show the craft's own maneuvers: a mothership that
// launches a group by its order (the group has no arrival of its own), a
// patrol flying laps of a route of only waypoint 4 with a wingman in
// formation, and a repair craft with a docking errand at the freighters.
void AddManeuverGroups(QenMission& m) {
    FlightGroup tender = DemoFlightGroup("TENDER", 45, 1, kTraders);  // a carrier with a hangar
    tender.orders[0] = Order(18, 0, 0);
    tender.orders[0].amountB = kWasps + 1;  // launches WASPS
    QenSetWaypoint(tender, 0, -120, 40, 0);
    QenSetWaypoint(tender, 4, -120, 40, 0);

    FlightGroup wasps = DemoFlightGroup("WASPS", 14, 3, kTraders);  // Wasp
    wasps.arrival[0] = QenNever();  // only the tender's launch brings them
    wasps.arrivalMothership = kTender;
    wasps.arrivesByMothership = 1;
    wasps.formationSpacing = 1;
    // No order: the leader flies straight on, so the places of the craft
    // still in the hangar stay where the tender moves to launch them.
    wasps.orders[0] = Order(0, 6, 0);
    QenSetWaypoint(wasps, 0, -120, 40, 0);

    FlightGroup patrol = DemoFlightGroup("PATROL", 13, 2, kPlayerSide, 2);  // Hornet
    // Laps of waypoint 4 alone, slowly enough to circle within reach of it.
    patrol.orders[0] = Order(2, 3, 200);
    patrol.formation = 1;
    QenSetWaypoint(patrol, 0, 30, -70, 0);
    QenSetWaypoint(patrol, 4, 30, 60, 4);

    FlightGroup mechanic = DemoFlightGroup("MECHANIC", 32, 1, kTraders);  // Tug
    mechanic.orders[0] = AtGroup(32, kFreight, 8, 2);  // repair: hold 10 s
    mechanic.orders[0].amountB = 1;
    QenSetWaypoint(mechanic, 0, -40, 30, 0);

    m.groups.insert(m.groups.end(), {tender, wasps, patrol, mechanic});
}

// Gun emplacements that fire back when shot down (type 77), a 2 x 2 grid
// beside the player's course.
void AddCombatGroups(QenMission& m) {
    FlightGroup guns = DemoFlightGroup("GUNS", 77, 2, kHostile);
    guns.orders[0] = Attack(kPlayerSide, kTraders);
    QenSetWaypoint(guns, 0, 12, 40, -2);
    m.groups.push_back(guns);
}

// What the battle needs beyond the groups' orders: abort conditions of every
// kind, the vipers' return to their carrier (and the tender as a second
// home), the freighters' departure time and the bandits' departure when the
// raiders are gone.
void AddBattleRules(QenMission& m) {
    std::vector<FlightGroup>& g = m.groups;
    g[kRaiders].abortCondition = 4;  // half the hull gone
    g[kHeavies].abortCondition = 1;  // shields lost
    g[kVipers].abortCondition = 2;   // laser recharge lost
    g[kEscort].abortCondition = 3;   // warheads spent: they carry light ones
    g[kEscort].warheadCode = 3;
    g[kBandits].abortCondition = 5;  // hit at all
    g[kVipers].departureMothership = kCarrier;
    g[kVipers].departsToMothership = 1;
    g[kVipers].otherMothership = kTender;
    g[kVipers].otherMothershipFlag = 1;
    g[kVipers].captureMothership = kTender;
    g[kVipers].captureMothershipFlag = 1;
    g[kFreight].departureMinutes = 9;
    g[kFreight].departureSeconds = 30;
    g[kBandits].departure = QenTrigger(kDestroyed, kByGroup, kRaiders, kAll);

    // The guards' own strike group, so that the battle goes on without the
    // player: fighters with light warheads against the carrier first (whose
    // turrets and launchers answer them), then the raiders and the rest.
    FlightGroup lancers = DemoFlightGroup("LANCERS", 5, 4, kPlayerSide, 3);  // Spear
    lancers.warheadCode = 3;
    lancers.formationSpacing = 1;
    lancers.abortCondition = 4;
    lancers.orders[0] = AtGroup(7, kCarrier, 10, 0);
    lancers.orders[0].kind1 = kBySide;
    lancers.orders[0].value1 = kHostile;
    lancers.orders[0].kind2 = kBySide;
    lancers.orders[0].value2 = kPirates;
    lancers.orders[0].secondaryJoin = 1;
    QenSetWaypoint(lancers, 0, 0, 60, 0);
    QenSetWaypoint(lancers, 4, 10, 90, 4);
    g.push_back(lancers);
}

QenMission DemoMission() {
    QenMission m;
    MissionHeader& h = m.header;
    h.timeMinutes = 15;
    h.backdropSeed = 37;
    QenSetText(h.goalText[0], "See at least one freighter out through hyperspace");
    QenSetText(h.goalText[1], "Destroy the raiders and the heavies after them");
    QenSetText(h.goalText[2], "Destroy the raiders' carrier");
    QenSetText(h.sideNames[0], "Traders");
    QenSetText(h.sideNames[1], "Guards");
    QenSetText(h.sideNames[2], "Smugglers");
    QenSetText(h.sideNames[3], "1Pirates");

    FlightGroup alpha = DemoFlightGroup("ALPHA", 4, 3, kPlayerSide, 3);  // Lance, no hyperdrive
    alpha.playerPlace = 1;
    alpha.warheadCode = 3;
    alpha.formationSpacing = 1;
    alpha.takesOrders = 1;
    alpha.orders[0] = Attack(kHostile, kPirates);
    QenSetWaypoint(alpha, 4, 0, 40, 0);

    FlightGroup raiders = DemoFlightGroup("RAIDERS", 2, 4, kHostile);  // Needle, two more waves
    raiders.furtherWaves = 2;
    raiders.formation = 3;
    raiders.specialCraft = 2;
    QenSetText(raiders.specialCargo, "NAV CHARTS");
    raiders.orders[0] = Attack(kPlayerSide, kTraders, 9);
    raiders.secondaryGoal = {kDestroyed, kGoalAll};
    QenSetWaypoint(raiders, 0, 10, 90, 4);
    QenSetWaypoint(raiders, 4, 0, 0, 0);

    FlightGroup heavies = DemoFlightGroup("HEAVIES", 17, 2, kHostile, 3);  // Maul
    ArrivesOn(heavies, QenTrigger(kDestroyed, kByGroup, kRaiders, kHalf), 0, 5);
    heavies.warheadCode = 4;
    heavies.beamCode = 1;  // their beam holds what they catch
    heavies.orders[0] = Attack(kPlayerSide, kTraders);
    heavies.secondaryGoal = {kDestroyed, kGoalAll};
    QenSetWaypoint(heavies, 0, -20, 100, 0);

    FlightGroup carrier = DemoFlightGroup("CARRIER", 45, 1, kHostile);
    carrier.orders[0] = Order(19, 0, 120);  // hold for ten minutes
    carrier.bonusGoal = {kDestroyed, kGoalAll};
    carrier.bonusValue = 5;
    carrier.warheadCode = 5;  // point-defence launchers (149)
    QenSetWaypoint(carrier, 0, 40, 160, 10);

    FlightGroup vipers = DemoFlightGroup("VIPERS", 15, 3, kHostile);  // launched by the carrier
    vipers.furtherWaves = 1;
    vipers.arrivalMothership = kCarrier;
    vipers.arrivesByMothership = 1;
    ArrivesOn(vipers, QenTrigger(kArrived, kByGroup, kHeavies, kAtLeastOne), 0, 10);
    vipers.orders[0] = Attack(kPlayerSide, kTraders);
    QenSetWaypoint(vipers, 0, 40, 160, 10);

    FlightGroup freight = DemoFlightGroup("FREIGHT", 26, 2, kTraders, 1);  // Barge
    QenSetText(freight.cargo, "MEDICINE");
    QenSetText(freight.specialCargo, "WEAPONS");
    freight.randomSpecial = 1;
    freight.persistentLosses = 1;
    freight.lossCounterIndex = 3;
    freight.orders[0] = Order(21, 5, 1);  // the route once, then out through hyperspace
    // A formation place apart, so that they do not run into each other
    // where their route turns.
    freight.formationSpacing = 1;
    freight.primaryGoal = {kLeftBattle, kGoalHalf};
    QenSetWaypoint(freight, 0, -30, 20, 0);
    QenSetWaypoint(freight, 4, -30, 60, 0);
    QenSetWaypoint(freight, 5, -10, 120, 0);

    FlightGroup shuttle = DemoFlightGroup("SHUTTLE", 24, 1, kPlayerSide);  // Ferry: takes the freighters' cargo
    ArrivesOn(shuttle, QenTrigger(kAlways), 0, 30);
    QenSetText(shuttle.cargo, "SPARES");
    shuttle.orders[0] = AtGroup(13, kFreight, 8, 1);
    shuttle.orders[1] = Order(1, 10, 0);  // then leave
    QenSetWaypoint(shuttle, 0, -40, 0, 0);

    FlightGroup escort = DemoFlightGroup("beta 2", 13, 2, kTraders, 3);  // Hornet
    escort.orders[0] = AtGroup(10, kFreight, 6, 4);            // escort position 4
    QenSetWaypoint(escort, 0, -34, 18, 2);

    FlightGroup mines = DemoFlightGroup("MINES", 76, 3, kHostile);  // a 3 x 3 grid
    mines.warheadCode = 5;  // launchers of homing warheads (149)
    QenSetWaypoint(mines, 0, 20, 120, 0);

    FlightGroup relay = DemoFlightGroup("RELAY", 70, 1, kTraders);
    relay.staticLayout[0] = 64;  // turned a quarter
    QenSetWaypoint(relay, 0, -40, 100, 0);

    FlightGroup rocks = DemoFlightGroup("ROCKS", 86, 6, kHostile);  // asteroids 100..105
    QenSetWaypoint(rocks, 0, 60, 150, -20);

    // Backdrop objects: waypoint 0 is the cell (x, y) on sky face z.
    FlightGroup planet = DemoFlightGroup("PLANET", 87, 1, kTraders);
    planet.statusCode = 2;  // colour variant
    QenSetWaypoint(planet, 0, 3, 5, 0);
    FlightGroup moon = DemoFlightGroup("MOON", 87, 1, kTraders);
    moon.statusCode = 5;
    QenSetWaypoint(moon, 0, 6, 2, 1);
    FlightGroup nebula = DemoFlightGroup("NEBULA", 87, 1, kTraders);
    nebula.statusCode = 7;
    QenSetWaypoint(nebula, 0, 10, 4, 4);

    FlightGroup bandits = DemoFlightGroup("BANDITS", 10, 2, kPirates);  // craft code 10 flies object type 8
    bandits.furtherWaves = 1;
    bandits.difficultyFilter = 4;  // medium and hard
    ArrivesOn(bandits, QenTrigger(kAlways), 1, 0);
    bandits.orders[0] = Attack(kPlayerSide, kTraders);
    QenSetWaypoint(bandits, 0, 80, 40, 8);

    FlightGroup helpers = DemoFlightGroup("GAMMA1", 3, 2, kPlayerSide);  // Arrow
    helpers.difficultyFilter = 5;                               // easy and medium
    ArrivesOn(helpers, QenTrigger(kDestroyed, kByGroup, kAlpha, kAtLeastOne), 0, 15);
    helpers.orders[0] = Attack(kHostile, kPirates);
    QenSetWaypoint(helpers, 0, -10, -30, 0);

    m.groups = {alpha, raiders, heavies, carrier, vipers, freight, shuttle, escort,
                mines, relay,   rocks,   planet,  moon,   nebula,  bandits, helpers};
    AddManeuverGroups(m);
    AddCombatGroups(m);
    AddBattleRules(m);

    m.messages = {
        Message("Raiders inbound. Engage at will", QenTrigger(kAlways), 1),
        Message("Heavy fighters have jumped in!", QenTrigger(kArrived, kByGroup, kHeavies, kAtLeastOne)),
        Message("The carrier is launching fighters", QenTrigger(kArrived, kByGroup, kVipers, kAtLeastOne)),
        Message("A freighter has jumped to safety", QenTrigger(kLeftBattle, kByGroup, kFreight, kAtLeastOne)),
        Message("All raiders destroyed. Well done", QenTrigger(kDestroyed, kByGroup, kRaiders, kAll), 2),
    };
    // The convoy is the primary goal: the freighters fly their route and
    // jump out (at 9:30 at the latest) unless they are destroyed first. The
    // raiders and the heavies are the secondary goal.
    m.goals = {
        Goal(QenTrigger(kLeftBattle, kByGroup, kFreight, kAtLeastOne), QenNever(), 1),
        Goal(QenTrigger(kDestroyed, kByGroup, kRaiders, kAll), QenTrigger(kDestroyed, kByGroup, kHeavies, kAll), 0),
        Goal(QenTrigger(kDestroyed, kByGroup, kCarrier, kAll), QenNever(), 1),
    };
    GoalsCarriedByGroups(m);
    MapPositions(m);

    MissionBriefing& b = m.briefing;
    b.block = {};
    b.block[0] = 400;
    b.block[3] = 2;
    size_t at = 5;
    Event(b, at, {0, 4, 0});     // title: string 0
    Event(b, at, {0, 5, 1});     // caption: string 1
    Event(b, at, {0, 6, 0, 0});  // view centre
    Event(b, at, {0, 7, 8, 8});  // a scale that shows every group
    Event(b, at, {120, 5, 2});   // caption: string 2
    Event(b, at, {240, 1});      // page mark
    Event(b, at, {9999, 34});
    b.tags[0] = "ALPHA";
    b.tags[1] = "RAIDERS";
    b.tags[2] = "CARRIER";
    b.strings[0] = "Convoy Watch";
    b.strings[1] = "Raiders gather along the convoy's route.";
    b.strings[2] = "Keep the freighters alive until they jump out.";
    b.answers[0] = "Light raiders first.\nThe heavies follow once half of them are gone.";
    b.answers[1] = "The carrier holds back and launches fighters\nonce the heavies are in.";
    b.answers[5] = "The freighters carry medicine.\nOne of them carries weapons.";
    return m;
}

// ------------------------------------------------------------------ the others

QenMission TrainingMission() {
    QenMission m;
    m.header.backdropSeed = 11;
    QenSetText(m.header.goalText[0], "Fly through every gate before the time runs out");
    FlightGroup trainee = DemoFlightGroup("TRAINEE", 5, 1, kPlayerSide);  // the craft code becomes the training craft's
    trainee.playerPlace = 1;
    FlightGroup gates = DemoFlightGroup("GATES", 0, 0, kHostile);
    m.groups = {trainee, gates};
    return m;
}

QenMission HyperspaceMission() {
    QenMission m;
    m.header.timeMinutes = 10;
    m.header.backdropSeed = -5;
    QenSetText(m.header.goalText[0], "Destroy the pirates");
    FlightGroup red = DemoFlightGroup("RED", 1, 2, kPlayerSide, 3);  // Dart: hyperdrive, no mothership
    red.playerPlace = 1;
    red.warheadCode = 4;
    red.orders[0] = Attack(kHostile, kPirates);
    QenSetWaypoint(red, 4, 0, 30, 0);
    FlightGroup pirates = DemoFlightGroup("PIRATES", 6, 3, kHostile);  // Wisp
    pirates.furtherWaves = 1;
    pirates.orders[0] = Attack(kPlayerSide, kPlayerSide);
    pirates.primaryGoal = {kDestroyed, kGoalAll};
    QenSetWaypoint(pirates, 0, 0, 70, 3);
    FlightGroup beacon = DemoFlightGroup("BEACON", 83, 1, kTraders);
    QenSetWaypoint(beacon, 0, 10, 40, 0);
    m.groups = {red, pirates, beacon};
    m.messages = {Message("Pirates ahead", QenTrigger(kAlways))};
    m.goals = {Goal(QenTrigger(kDestroyed, kByGroup, 1, kAll), QenNever(), 1)};
    GoalsCarriedByGroups(m);
    MapPositions(m);
    return m;
}

QenMission OlderLayoutMission() {
    QenMission m;
    m.header.timeMinutes = 8;
    m.header.timeSeconds = 30;
    m.header.backdropSeed = 90;
    QenSetText(m.header.goalText[0], "Destroy the drones");
    FlightGroup blue = DemoFlightGroup("BLUE", 7, 2, kPlayerSide, 3);  // Talon; the player flies the second craft
    blue.playerPlace = 2;
    blue.orders[0] = Attack(kHostile, kHostile);
    FlightGroup drones = DemoFlightGroup("DRONES", 9, 2, kHostile);  // Falcon
    drones.orders[0] = Attack(kPlayerSide, kPlayerSide);
    // Out of the music's range at the start: the flight opens quietly and
    // the fight begins as the drones close in.
    QenSetWaypoint(drones, 0, 5, 600, 0);
    m.groups = {blue, drones};
    m.messages = {Message("Drones on the scope", QenTrigger(kAlways))};
    m.goals = {Goal(QenTrigger(kDestroyed, kByGroup, 1, kAll), QenNever(), 1)};
    m.briefing.tags[0] = "BLUE";
    m.briefing.strings[0] = "Drone Hunt";
    MapPositions(m);
    return m;
}

}  // namespace

void DemoConvoyBattle(QenMission& m) {
    std::vector<FlightGroup>& g = m.groups;
    FlightGroup& alpha = g.at(kAlpha);
    alpha.orders[0] = Order(0, 0, 0);  // the player and his wingmen wait for him
    QenSetWaypoint(alpha, 0, 120, -40, 0);
    g.at(kRaiders).skill = 3;
    QenSetWaypoint(g.at(kRaiders), 4, -30, 50, 0);
    FlightGroup& heavies = g.at(kHeavies);
    ArrivesOn(heavies, QenTrigger(kAlways), 0, 20);
    heavies.orders[0] = AtGroup(7, kFreight, 10, 0);
    FlightGroup& freight = g.at(kFreight);
    freight.statusCode = 4;  // shields at half strength
    freight.orders[0].throttle = 3;
    QenSetWaypoint(freight, 5, -10, 152, 0);
    FlightGroup& escort = g.at(kEscort);
    escort.craftCount = 1;
    escort.skill = 1;
    const Trigger heaviesIn = QenTrigger(kArrived, kByGroup, kHeavies, kAtLeastOne);
    ArrivesOn(escort, heaviesIn, 0, 5);
    ArrivesOn(g.back(), heaviesIn, 0, 5);  // the strike group, added last
}

FlightGroup DemoFlightGroup(const char* name, int8_t code, int8_t count, uint8_t iff, uint8_t skill) {
    FlightGroup g;
    QenSetText(g.name, name);
    g.craftCode = code;
    g.craftCount = count;
    g.iff = iff;
    g.skill = skill;
    g.arrival[0] = QenTrigger(kAlways);
    g.arrival[1] = QenNever();
    g.arrivalJoin = 1;
    g.departure = QenNever();
    QenSetWaypoint(g, 0, 0, 0, 0);
    return g;
}


std::vector<DemoMissionFile> DemoMissionFiles() {
    return {
        {"DEMO.QEN", QenLayout::Newer, DemoMission(), "campaign mission, 20 flight groups"},
        {"TRAIN.QEN", QenLayout::Newer, TrainingMission(), "training course"},
        {"HYPER.QEN", QenLayout::Newer, HyperspaceMission(), "hyperspace arrival"},
        {"OLDSTYLE.QEN", QenLayout::Older, OlderLayoutMission(), "older mission layout"},
    };
}

void DemoWriteMissions(DemoTree& tree) {
    for (const DemoMissionFile& file : DemoMissionFiles()) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!QenEncode(file.mission, file.layout, bytes, error)) {
            throw std::runtime_error(std::string(file.fileName) + ": " + error);
        }
        for (const auto& root : {tree.install, tree.cd})
            DemoWrite(tree, root / "MISSION" / file.fileName, bytes, file.note);
    }
}

}  // namespace tools
