/*
 * Builds the renderer's fixed scene in two halves. RenderSceneMission lists flight groups, and
 * their push order fixes the group indices that the kFirst...Group constants name.
 * PlaceRenderScene then clears the shared object, craft, projectile and static tables and fills
 * fixed slot ranges by hand, typing each craft slot from its group's object type. StepRenderScene
 * rewrites positions and angles from the frame number, mostly relative to the player's position.
 * ViewRenderScene points the flight's view at the player's slot. PlaceRenderScene ends with
 * StepRenderScene(0), so the frame-0 positions exist before anything is drawn.
 */
#include "tools/lib/renderscene.h"

#include <algorithm>

#include "game/flight/options.h"
#include "game/render/frame.h"
#include "game/render/trig.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "tools/lib/demo_missions.h"

namespace tools {

namespace {

// Craft codes of the scene's groups, in group order: the player's craft,
// the 12 fighters, two capital ships, the platform.
constexpr int8_t kPlayerCode = 4;
constexpr int8_t kFighterCodes[kRenderSceneFighters] = {1, 2, 3, 5, 6, 7, 8, 9, 12, 13, 14, 15};
constexpr int8_t kShipCodes[2] = {45, 47};
constexpr int8_t kPlatformCode = 60;
constexpr int8_t kAsteroidCode = 86;  // the field's types 100..105
constexpr int8_t kPlanetCode = 87;

// Group indices follow the push order in RenderSceneMission: player 0, fighters 1..12, ships 13
// and 14, platform 15, then the asteroid group 16 and the three planets.
constexpr uint16_t kFirstFighterGroup = 1;
constexpr uint16_t kFirstShipGroup = kFirstFighterGroup + kRenderSceneFighters;
constexpr uint16_t kPlatformGroup = kFirstShipGroup + 2;

// Slots of the scene.
constexpr uint16_t kPlayerSlot = 0;
// Craft slots mirror their group indices. The fixed bases leave room for 30 projectiles (32..61),
// 6 debris pieces (80..85) and 6 explosions (96..101), and dust fills from 112 to the end of the
// table.
constexpr uint16_t kFirstFighterSlot = 1;
constexpr uint16_t kFirstShipSlot = kFirstFighterSlot + kRenderSceneFighters;
constexpr uint16_t kPlatformSlot = kFirstShipSlot + 2;
constexpr uint16_t kFirstProjectileSlot = 32;
constexpr uint16_t kFirstDebrisSlot = 80;
constexpr uint16_t kFirstExplosionSlot = 96;
constexpr uint16_t kFirstDustSlot = 112;

// A group that never arrives: it only makes the flight load its models.
FlightGroup SceneGroup(const char* name, int8_t code, uint8_t iff) {
    // The waypoint (0, 40, 0) puts the group 40 units of 256 ahead along +y, and the never-holding
    // arrival trigger keeps the group from arriving.
    FlightGroup g = DemoFlightGroup(name, code, 1, iff);
    g.arrival[0] = QenNever();
    QenSetWaypoint(g, 0, 0, 40, 0);
    return g;
}

// Resets one ObjectTable slot to a stationary object of `type`. previous equals position, serial
// is slot + 1, and slotClass comes from the type table or is 0 when the type has no entry there.
// Group and owner get 0xFF and 0xFFFF, which the craft slots overwrite with their group index.
ObjectSlot& Put(uint16_t slot, uint8_t type, WorldVec at, Angle16 heading, Angle16 pitch, Angle16 roll) {
    ObjectSlot& s = ObjectTable[slot];
    s = ObjectSlot{};
    s.objectType = type;
    s.slotClass = GetObjectType(type) != nullptr ? GetObjectType(type)->slotClass : 0;
    s.serial = static_cast<uint16_t>(slot + 1);
    s.position = at;
    s.previous = at;
    s.heading = heading;
    s.pitch = pitch;
    s.roll = roll;
    // Both stale flags are raised whenever the angles are set here, as Turn does too.
    s.orientStale = 1;
    s.forwardStale = 1;
    s.flightGroup = 0xFF;
    s.ownerSlot = 0xFFFF;
    return s;
}

void Turn(ObjectSlot& s, Angle16 heading, Angle16 pitch, Angle16 roll) {
    s.heading = heading;
    s.pitch = pitch;
    s.roll = roll;
    s.orientStale = 1;
    s.forwardStale = 1;
}

// Scales a Unit15 by `length`, with 32768 standing for 1, so Scaled(16384, 1400) is 700. The
// 64-bit product keeps unit * length from overflowing.
int32_t Scaled(Unit15 unit, int32_t length) { return static_cast<int32_t>(int64_t{unit} * length / 32768); }

}  // namespace

QenMission RenderSceneMission() {
    QenMission m;
    m.header.backdropSeed = 21;
    QenSetText(m.header.goalText[0], "Watch.");
    FlightGroup player = DemoFlightGroup("VIEWER", kPlayerCode, 1, 1);
    player.playerPlace = 1;
    m.groups.push_back(player);
    for (int8_t code : kFighterCodes) m.groups.push_back(SceneGroup("FIGHTER", code, 0));
    for (int8_t code : kShipCodes) m.groups.push_back(SceneGroup("SHIP", code, 2));
    m.groups.push_back(SceneGroup("STATION", kPlatformCode, 2));
    m.groups.push_back(SceneGroup("ROCKS", kAsteroidCode, 0));
    // Three planets ahead: faces 0 (+y), 4 (+z) and 2 (+x), colour variants.
    const int16_t faces[3][4] = {{0x1, 0x0, 0, 2}, {0x3, -0x2, 4, 5}, {0x2, 0x1, 2, 6}};
    for (const auto& f : faces) {
        FlightGroup planet = SceneGroup("PLANET", kPlanetCode, 2);
        planet.statusCode = static_cast<int8_t>(f[3]);
        QenSetWaypoint(planet, 0, f[0], f[1], f[2]);
        m.groups.push_back(planet);
    }
    return m;
}

void PlaceRenderScene() {
    // Every table is zero-filled first. The craft-state reference fields then get 0xFF or
    // NoObject, because zero would name group 0 or slot 0, which is the player.
    ObjectTable.fill(ObjectSlot{});
    CraftStates.fill(CraftState{});
    ProjectileInfos.fill(ProjectileInfo{});
    StaticObjects.fill(StaticObject{});
    for (CraftState& c : CraftStates) {
        c.leader = 0xFF;
        c.targetId = NoObject;
        c.carriedObject = NoObject;
        c.lastAttacker = NoObject;
        c.commandedTarget = NoObject;
    }
    PlayerRefs.slotIndex = kPlayerSlot;
    PlayerRefs.flightGroup = 0;
    // The player's slot takes group 0's object type and the pitch 0x4000 that every object placed
    // here starts with.
    Put(kPlayerSlot, FlightGroupObjectType(0), {0, 0, 0}, 0, 0x4000, 0).flightGroup = 0;
    for (uint16_t i = 0; i < kRenderSceneFighters; ++i) {
        ObjectSlot& s = Put(static_cast<uint16_t>(kFirstFighterSlot + i),
                            FlightGroupObjectType(static_cast<uint16_t>(kFirstFighterGroup + i)), {}, 0, 0x4000, 0);
        s.flightGroup = static_cast<uint8_t>(kFirstFighterGroup + i);
        // The fighters cycle through colour schemes 0, 1 and 2.
        s.colourScheme = static_cast<uint8_t>(i % 3);
    }
    // Ship 0 sits at (-9000, 26000, 1500) with heading 0x4000, and ship 1 sits at (8000, 35000,
    // -2500) with heading 0xC000, half a turn apart.
    for (uint16_t i = 0; i < 2; ++i)
        Put(static_cast<uint16_t>(kFirstShipSlot + i), FlightGroupObjectType(static_cast<uint16_t>(kFirstShipGroup + i)),
            {i == 0 ? -9000 : 8000, 26000 + 9000 * i, i == 0 ? 1500 : -2500}, static_cast<Angle16>(0x4000 + 0x8000 * i),
            0x4000, 0)
            .flightGroup = static_cast<uint8_t>(kFirstShipGroup + i);
    Put(kPlatformSlot, FlightGroupObjectType(kPlatformGroup), {2500, 16000, 4000}, 0, 0x4000, 0).flightGroup =
        static_cast<uint8_t>(kPlatformGroup);
    for (uint16_t i = 0; i < kRenderSceneProjectiles; ++i) {
        const auto type = static_cast<uint8_t>(137 + i % 8);  // bolts 137..142, warheads 143 and 144
        ObjectSlot& s = Put(static_cast<uint16_t>(kFirstProjectileSlot + i), type, {}, 0, 0x4000, 0);
        s.status = 1;
        ProjectileInfos[i].targetId = NoObject;
        ProjectileInfos[i].targetComponent = NoObject;
    }
    for (uint16_t i = 0; i < kRenderSceneDebris; ++i) {
        // Debris pieces use type 89 and take fighter i's object type as their owner type. Their
        // component cursors run 2, 4, 6 and their flame indices run 2..7.
        ObjectSlot& s = Put(static_cast<uint16_t>(kFirstDebrisSlot + i), 89, {}, 0, 0x4000, 0);
        s.status = 3;
        s.ownerType = FlightGroupObjectType(static_cast<uint16_t>(kFirstFighterGroup + i));
        s.animationCursor = static_cast<uint8_t>(2 * (1 + i % 3));  // the component the piece shows
        s.debrisFlameIndex = static_cast<uint8_t>(2 + i);
    }
    for (uint16_t i = 0; i < kRenderSceneExplosions; ++i) {
        // Explosion types cycle through 127..130, and each explosion gets its own size step, 0..5.
        ObjectSlot& s = Put(static_cast<uint16_t>(kFirstExplosionSlot + i), static_cast<uint8_t>(127 + i % 4), {}, 0,
                            0x4000, 0);
        s.status = 5;
        s.explosionSizeStep = static_cast<uint8_t>(i);
    }
    for (uint16_t i = 0; i < ObjectSlotCount - kFirstDustSlot; ++i) {
        // Dust types cycle through 110..113.
        ObjectSlot& s = Put(static_cast<uint16_t>(kFirstDustSlot + i), static_cast<uint8_t>(110 + i % 4), {}, 0, 0x4000, 0);
        s.status = 3;
        s.animationCursor = 2;
    }
    for (uint16_t n = 0; n < kRenderSceneAsteroids; ++n) {
        StaticObject& a = StaticObjects[n];
        a.serial = n;
        a.slotClass = 10;
        a.objectType = static_cast<uint8_t>(100 + n % 6);
        // Asteroid n sits at x = -60 + 11n (from -60 to 61 over 12 rocks), y from 70 to 106 and z
        // from -12 to 3, in the StaticObject's own int16 fields.
        a.x = static_cast<int16_t>(-60 + 11 * n);
        a.y = static_cast<int16_t>(70 + 9 * (n % 5));
        a.z = static_cast<int16_t>(-12 + 5 * (n % 4));
        a.heading = static_cast<uint8_t>(n * 20);
        // Group 16 is the ROCKS group, pushed right after the platform.
        a.flightGroup = static_cast<uint8_t>(kPlatformGroup + 1);
        a.strength = 1;
    }
    StaticTurn.fill(StaticTurnBytes{});
    SpaceDustOption = 1;
    BackdropOption = 1;
    StarCount = 50;
    // Sets the frame-0 positions of every moving object, which Put left at the origin.
    StepRenderScene(0);
}

void StepRenderScene(uint32_t frame) {
    const auto f = static_cast<int32_t>(frame);
    // The player drifts forward and turns a little; the camera follows it.
    ObjectSlot& player = ObjectTable[kPlayerSlot];
    // The player advances 8 units along +y per frame. The ships and the platform add the same 8 *
    // f, so they keep their distance ahead.
    player.position = {0, 8 * f, 0};
    // Heading swings within ±0x800 on a sine whose period is 0x10000 / 300, about 218 frames,
    // while roll grows by 40 per frame.
    Turn(player, static_cast<Angle16>(Scaled(Sine(static_cast<Angle16>(f * 300)), 0x800)), 0x4000,
         static_cast<Angle16>(f * 40));
    const WorldVec eye = player.position;
    // Fighters circle a point ahead, each on its own radius and height.
    for (uint16_t i = 0; i < kRenderSceneFighters; ++i) {
        ObjectSlot& s = ObjectTable[kFirstFighterSlot + i];
        // The start angle spreads the 12 fighters evenly; fighter 3, for example, starts at
        // 0x4000. Each fighter then turns by 120 + 10i per frame, and the Angle16 cast wraps the
        // sum.
        const auto a = static_cast<Angle16>(i * 0x10000 / kRenderSceneFighters + f * (120 + 10 * i));
        const int32_t radius = 1400 + 260 * i;
        // previous keeps the last frame's position before the new one is written.
        s.previous = s.position;
        s.position = {eye.x + Scaled(Cosine(a), radius), eye.y + 5200 + Scaled(Sine(a), radius),
                      eye.z - 900 + 160 * i};
        Turn(s, static_cast<Angle16>(-a), static_cast<Angle16>(0x3800 + 0x100 * i), static_cast<Angle16>(0x2000 + f * 64));
        s.speed = 300;
    }
    // The capital ships crawl; the platform turns about its axis.
    for (uint16_t i = 0; i < 2; ++i) {
        ObjectSlot& s = ObjectTable[kFirstShipSlot + i];
        s.position.x += i == 0 ? 6 : -6;
        s.position.y = 26000 + 9000 * i + 8 * f;
        s.orientStale = 1;
    }
    ObjectSlot& platform = ObjectTable[kPlatformSlot];
    platform.position.y = 16000 + 8 * f;
    Turn(platform, static_cast<Angle16>(f * 150), 0x4000, static_cast<Angle16>(f * 90));
    // Bolts and warheads stream past in lanes, each lane its own speed.
    for (uint16_t i = 0; i < kRenderSceneProjectiles; ++i) {
        ObjectSlot& s = ObjectTable[kFirstProjectileSlot + i];
        const int32_t lane = i % 6;
        // For non-negative f, run stays in 0..8999, so a bolt descends from eye.y + 9500 to eye.y
        // + 501 and then jumps back. The 997 * i term staggers the bolts within a lane; lane 0
        // moves 90 per frame and lane 5 moves 165.
        const int32_t run = (f * (90 + 15 * lane) + 997 * i) % 9000;
        s.position = {eye.x - 1500 + 600 * lane, eye.y + 9500 - run, eye.z - 400 + 70 * (i % 12)};
        Turn(s, static_cast<Angle16>(0x8000 + 0x300 * (lane - 3)), 0x4000, 0);
    }
    // Explosions among the fighters run through their sequences.
    for (uint16_t i = 0; i < kRenderSceneExplosions; ++i) {
        ObjectSlot& s = ObjectTable[kFirstExplosionSlot + i];
        // Explosion i sits beside fighter 2i, which covers fighters 0, 2, .., 10.
        const ObjectSlot& near = ObjectTable[kFirstFighterSlot + 2 * i];
        s.position = {near.position.x + 300, near.position.y - 200, near.position.z + 150};
        // The floor of 3 keeps length - 2 at least 1, so the modulo never divides by zero. The
        // cursor then cycles through 2..length-1, one step every 3 frames; with length 10 it runs
        // 2..9.
        const uint16_t length = std::max<uint16_t>(AnimationLength(s.objectType), 3);
        s.animationCursor = static_cast<uint8_t>(2 + (f / 3 + i) % (length - 2));
    }
    // Debris tumbles away from the first fighters.
    for (uint16_t i = 0; i < kRenderSceneDebris; ++i) {
        ObjectSlot& s = ObjectTable[kFirstDebrisSlot + i];
        const ObjectSlot& from = ObjectTable[kFirstFighterSlot + i];
        // Debris x sweeps from -250 to 230 off fighter i over 25 frames, then starts again.
        s.position = {from.position.x - 250 + 20 * (f % 25), from.position.y + 100 * (i % 2), from.position.z - 150};
        Turn(s, static_cast<Angle16>(f * (500 + 70 * i)), static_cast<Angle16>(0x2000 + f * 300), static_cast<Angle16>(f * 410));
    }
    // Dust hangs in front of the player.
    for (uint16_t i = 0; i < ObjectSlotCount - kFirstDustSlot; ++i) {
        ObjectSlot& s = ObjectTable[kFirstDustSlot + i];
        // ahead stays in 1..2048. At f = 0, particle 0 is 2048 ahead and particle 1 is 1792 ahead;
        // each closes by 24 per frame and then wraps back.
        const int32_t ahead = 2048 - (f * 24 + 256 * i) % 2048;
        s.position = {eye.x - 500 + 140 * i, eye.y + ahead, eye.z - 300 + 90 * (i % 5)};
    }
}

void ViewRenderScene(bool chase) {
    FlightViewState& v = FlightView;
    const ObjectSlot& player = ObjectTable[kPlayerSlot];
    // entering is true only on the switch from cockpit to chase, so the chase ring is seeded once,
    // not on every call.
    const bool entering = chase && v.externalView == 0;
    v.viewObjectId = kPlayerSlot;
    v.externalView = chase ? 1 : 0;
    v.targetView = 0;
    v.chaseLag = 0;
    v.chaseDistance = 600;
    v.extraTurn = 0;
    v.viewPitchOffset = 0;
    v.viewTurnOffset = 0;
    if (entering) {
        // Every ring entry gets the craft's current roll, pitch and heading, so all entries hold
        // the same attitude.
        v.chaseRing.fill(ChaseAngles{player.roll, player.pitch, player.heading});
        ViewRedrawFlag = 1;
    }
}

}  // namespace tools
