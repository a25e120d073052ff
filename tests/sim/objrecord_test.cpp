// The stored form of ObjectSlot, CraftState, ProjectileInfo and StaticObject:
// sizes, field offsets, round trips, and refusal of short or invalid input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/sim/objrecord.h"
#include "tests/support/programstate.h"

namespace {

// Every stored field gets a distinct value, mostly non-zero, several negative or at 0xFF/0xFFFF. A
// field written at the wrong offset, width or sign then shows up in the offset table or the round
// trip. The values also pass Validate, as the refusal test checks.
ObjectSlot SampleSlot() {
    ObjectSlot s;
    s.serial = 0x1234;
    s.status = 5;
    s.slotClass = 13;
    s.objectType = 129;
    s.explosionSizeStep = 3;
    // The y value 0x01020304 checks byte order: its four bytes must sit at offset 10 lowest first,
    // 04 03 02 01.
    s.position = {-1, 0x01020304, -0x1000000};
    s.previous = {7, -8, 9};
    s.heading = 0xFEDC;
    s.pitch = 0x3FFF;
    s.roll = 0x8001;
    // -300 is stored in two bytes as its two's complement, 65536 - 300 = 65236 = 0xFED4, the value
    // the offset table expects at 36.
    s.spin = -300;
    s.speed = 3600;
    s.speedFraction = 0xABCD;
    s.impactValue = 0x7FFF;
    s.lifetime = 944;
    s.age = 12;
    s.ownerSlot = 0x3805;
    s.ownerType = 160;
    s.iff = 0xFF;
    s.colourScheme = 2;
    s.flightGroup = 47;
    s.animationCursor = 255;
    s.debrisFlameIndex = 2;
    s.forwardStale = 1;
    s.forward[0] = -32766;
    s.forward[1] = 1;
    s.forward[2] = 32766;
    s.orientStale = 1;
    // The nine entries run from -4000 to 4000 in steps of 1000. -4000 is stored as 0xF060 at
    // offset 66, and entry 8 lands 16 bytes later at 82.
    for (int k = 0; k < 9; ++k) s.orient[k] = static_cast<Unit15>(k * 1000 - 4000);
    return s;
}

// Several index fields sit at the highest value the refusal test leaves accepted: craft type 68,
// AI state 68, waypoint 14, maneuver 30, handled count 9, order step 2, current mount 15, 16 laser
// mounts, shield power 4. Each is one below a rejected value.
CraftState SampleCraft() {
    CraftState c;
    c.craftType = 68;
    c.leader = 0xFF;
    c.skillFraction = 0xC000;
    c.pitchCommand = 0x4000;
    c.headingCopy = 0x1234;
    c.targetSerial = 0xFFFF;
    c.savedTargetId = 0x00FF;
    c.savedTargetSerial = 0xFFFE;
    c.savedTargetMark = 0xFF;
    c.dockingFlags = 0x40;
    c.spinMarker = 0xFFFF;
    c.warningTimer = 1888;
    c.workingStorage[3] = 0x99;
    c.beamFlags = 0x81;
    c.orderStep = 2;
    c.orderDone[2] = 2;
    c.orderCount[1] = 5;
    c.aiState = 68;
    c.baseState = 28;
    c.currentWaypoint = 14;
    c.heldState = 44;
    c.decisionReload = 708;
    c.decisionCountdown = -20;
    c.targetId = 0x3801;
    c.targetComponent = 0xFFFF;
    c.targetPoint = {100000, -100000, 5};
    c.commandedTarget = 0xFB;
    c.carriedObject = 0xFFFF;
    c.protectedGroup = 0xFF;
    c.lastAttacker = 0xFF;
    c.bumpPartner = 17;
    c.handledCount = 9;
    // Ten two-byte handled entries start at offset 76, so entry 9 is at 76 + 9 × 2 = 94 and holds
    // 1009.
    for (int k = 0; k < 10; ++k) c.handled[k] = static_cast<uint16_t>(1000 + k);
    c.status = 3;
    c.maneuver = 30;
    c.maneuverPhase = 2;
    c.maneuverTimer = -2360;
    c.shortTimer = 40000;
    c.cruiseSpeed = 225;
    c.cruiseWord = 0xFFFF;
    // Each controller is stored as ten bytes: two words, two bytes, two words. Pitch starts at
    // 112, so its fourth field (1) is at 117. Roll starts at 122, putting 0xC000 at 128. Heading
    // starts at 132 and ends with 0xFFFF at 140.
    c.pitchController = {0x1000, 0xFFFF, 3, 1, 0x4000, 0x8000};
    c.rollController = {0x3000, 0x7FFF, 4, 0, 0xC000, 0x1234};
    c.headingController = {0x2000, 0x0001, 1, 0, 0x0010, 0xFFFF};
    c.formationNumber = 7;
    c.formationSpacing = 2;
    c.numberInGroup = 5;
    c.pendingShift = {-1, -2, -3};
    c.throttle = 0x8000;
    c.boostSwitch = 0xFFFF;
    c.hullDamage = 100;
    c.hullStrengthB = 6000;
    c.hullStrengthA = 10000;
    c.secondaryPresent = 0x1FFF;
    c.secondaryWorking = 0x0FF0;
    c.primaryPresent = 0x03FF;
    c.primaryWorking = 0x0201;
    c.jammingTimer = 500;
    c.hitMarks = 0x81;
    c.capturedMark = 0xC3;
    c.inspected = 1;
    c.cargoState = 2;
    // Letters 'A' to 'P' fill the sixteen cargo bytes, so offsets 186 and 201 bracket the text.
    for (int k = 0; k < 16; ++k) c.cargoText[k] = static_cast<uint8_t>('A' + k);
    c.frontShield = 5000;
    c.rearShield = 2500;
    c.shieldPower = 4;
    c.shieldBalance = 1;
    c.laserGroupCount = 2;
    c.laserPower = 0;
    c.totalLaserMounts = 16;
    c.laserKind[0] = 137;
    c.laserKind[1] = 145;
    c.fireMode[0] = 3;
    c.burstShots[1] = 4;
    c.currentMount[0] = 15;
    c.recharge[1] = 0x0102;
    c.warheadGroupCount = 2;
    c.warheadKind[0] = 143;
    c.warheadKind[1] = 149;
    c.fireSide[0] = 0x83;
    c.warheadReload[0] = 0x0304;
    c.lockTimer = -1;
    c.beamKind = 2;
    c.beamPower = 3;
    c.beamEnergy = 9999;
    c.laserShots = 0x1111;
    c.laserHits = 0x2222;
    c.ionShots = 0x3333;
    c.ionHits = 0x4444;
    c.warheadsFired = 0x55;
    c.warheadHits = 0x66;
    // kills[k] = k makes each byte name its own index: kills 68 sits at 250 + 68 = 318.
    for (int k = 0; k < 69; ++k) c.kills[k] = static_cast<uint8_t>(k);
    c.otherKills = 0xBEEF;
    // Sixteen six-byte mounts start at offset 322, and each ends in a two-byte field of 0xFF00 +
    // k. Mount 15's field is at 322 + 15 × 6 + 4 = 416 and holds 0xFF0F. The mounts end at 418,
    // where the component arrays begin.
    for (int k = 0; k < 16; ++k)
        c.mounts[k] = {static_cast<uint8_t>(k == 0 ? 2 : 137), 0x7F, static_cast<uint8_t>(k), 1,
                       static_cast<uint16_t>(0xFF00 + k)};
    // Three forty-byte arrays follow each other from 418. Turn 1 is at 418 + 40 + 1 = 459 with 6,
    // and strength 39 is at 418 + 80 + 39 = 537 with 255 - 39 = 216.
    for (int k = 0; k < 40; ++k) {
        c.componentState[k] = static_cast<uint8_t>(k % 5);
        c.componentTurn[k] = static_cast<uint8_t>(k * 6);
        c.componentStrength[k] = static_cast<uint8_t>(255 - k);
    }
    return c;
}

template <class R>
std::vector<uint8_t> Stored(const R& record, size_t size) {
    // The buffer is eight bytes longer than the record and prefilled with 0xEE, so any byte
    // written beyond `size` is caught. size must be at least one for the short-buffer check.
    std::vector<uint8_t> bytes(size + 8, 0xEE);
    EXPECT_FALSE(WriteRecord(record, bytes.data(), size - 1));
    EXPECT_EQ(bytes[0], 0xEE);  // a refused write writes nothing
    // The second write gets more room than it needs; the loop below proves it still uses exactly
    // `size` bytes.
    EXPECT_TRUE(WriteRecord(record, bytes.data(), bytes.size()));
    for (size_t i = size; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0xEE) << "byte " << i << " past the record";
    bytes.resize(size);
    return bytes;
}

// Folds from the highest byte down, reading width bytes at offset as a little-endian number. Bytes
// 34 12 with width 2 give 0x1234, and negative fields compare as their two's complement of that
// width.
uint32_t At(const std::vector<uint8_t>& b, size_t offset, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | b[offset + static_cast<size_t>(i)];
    return v;
}

// One expected field: a label for messages, its byte offset, its width (1, 2 or 4) and its value
// as an unsigned number.
struct OffsetRow {
    const char* field;
    size_t offset;
    int width;
    uint32_t expected;
};

// Every row is checked even after a mismatch, so one run reports all misplaced fields.
void ExpectOffsets(const std::vector<uint8_t>& bytes, const std::vector<OffsetRow>& rows) {
    for (const OffsetRow& r : rows)
        EXPECT_EQ(At(bytes, r.offset, r.width), r.expected) << r.field << " at " << r.offset;
}

class StoredRecords : public ProgramStateTest {};

TEST_F(StoredRecords, ObjectSlotLayoutAndRoundTrip) {
    const ObjectSlot s = SampleSlot();
    const std::vector<uint8_t> bytes = Stored(s, ObjectSlotSize);
    // Spare bytes 57 and 65 and the four-byte extension at 84 must be written as zero although
    // values surround them.
    ExpectOffsets(bytes, {{"serial", 0, 2, 0x1234},
                          {"object type", 4, 1, 129},
                          {"position y", 10, 4, 0x01020304},
                          {"previous x", 18, 4, 7},
                          {"heading", 30, 2, 0xFEDC},
                          {"spin", 36, 2, 0xFED4},
                          {"owner slot", 48, 2, 0x3805},
                          {"debris flame", 55, 1, 2},
                          {"forward stale", 56, 1, 1},
                          {"spare", 57, 1, 0},
                          {"forward z", 62, 2, 32766},
                          {"orient stale", 64, 1, 1},
                          {"spare", 65, 1, 0},
                          {"orient 0", 66, 2, 0xF060},
                          {"orient 8", 82, 2, 4000},
                          {"extension", 84, 4, 0}});
    ObjectSlot read;
    ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, s);
}

TEST_F(StoredRecords, CraftStateLayoutAndRoundTrip) {
    CraftState c = SampleCraft();
    // view is made non-zero before writing to prove it leaves no trace in the stored bytes.
    c.view[0] = 1234;  // the renderer's cache is not stored
    const std::vector<uint8_t> bytes = Stored(c, CraftStateSize);
    // Negative values show their width. The four-byte maneuver timer -2360 reads 0xFFFFF6C8,
    // pending shift z -3 reads 0xFFFFFFFD, and the two-byte lock timer -1 reads 0xFFFF.
    ExpectOffsets(bytes, {{"craft type", 0, 1, 68},
                          {"spare", 4, 2, 0},
                          {"pitch command", 6, 2, 0x4000},
                          {"target serial", 10, 2, 0xFFFF},
                          {"saved target id", 12, 2, 0x00FF},
                          {"saved target serial", 14, 2, 0xFFFE},
                          {"saved target mark", 16, 1, 0xFF},
                          {"docking flags", 17, 1, 0x40},
                          {"spin marker", 18, 2, 0xFFFF},
                          {"warning timer", 20, 2, 1888},
                          {"working storage", 25, 1, 0x99},
                          {"beam flags", 26, 1, 0x81},
                          {"ai state", 35, 1, 68},
                          {"decision reload", 40, 2, 708},
                          {"target id", 44, 2, 0x3801},
                          {"target point x", 48, 4, 100000},
                          {"commanded target", 60, 2, 0xFB},
                          {"bump partner", 68, 2, 17},
                          {"handled count", 74, 1, 9},
                          {"handled 0", 76, 2, 1000},
                          {"handled 9", 94, 2, 1009},
                          {"status", 96, 1, 3},
                          {"maneuver timer", 100, 4, static_cast<uint32_t>(-2360)},
                          {"short timer", 104, 2, 40000},
                          {"cruise speed", 106, 2, 225},
                          {"pitch rate", 112, 2, 0x1000},
                          {"over the top", 117, 1, 1},
                          {"roll target", 128, 2, 0xC000},
                          {"heading scale B", 140, 2, 0xFFFF},
                          {"number in group", 144, 1, 5},
                          {"pending shift z", 154, 4, static_cast<uint32_t>(-3)},
                          {"throttle", 158, 2, 0x8000},
                          {"hull A", 166, 2, 10000},
                          {"primary working", 174, 2, 0x0201},
                          {"jamming timer", 178, 2, 500},
                          {"hit marks", 181, 1, 0x81},
                          {"inspected", 184, 1, 1},
                          {"cargo text 0", 186, 1, 'A'},
                          {"cargo text 15", 201, 1, 'P'},
                          {"front shield", 202, 2, 5000},
                          {"laser group count", 208, 1, 2},
                          {"laser kind 1", 212, 1, 145},
                          {"current mount 0", 217, 1, 15},
                          {"spare", 219, 1, 0},
                          {"recharge 1", 222, 2, 0x0102},
                          {"warhead kind 1", 226, 1, 149},
                          {"warhead reload 0", 230, 2, 0x0304},
                          {"lock timer", 234, 2, 0xFFFF},
                          {"beam energy", 238, 2, 9999},
                          {"laser shots", 240, 2, 0x1111},
                          {"warhead hits", 249, 1, 0x66},
                          {"kills 0", 250, 1, 0},
                          {"kills 68", 318, 1, 68},
                          {"spare", 319, 1, 0},
                          {"other kills", 320, 2, 0xBEEF},
                          {"mount 0 kind", 322, 1, 2},
                          {"mount 15 lock", 412 + 4, 2, 0xFF0F},
                          {"component state 0", 418, 1, 0},
                          {"component turn 1", 459, 1, 6},
                          {"component strength 39", 537, 1, 216}});
    CraftState read;
    ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), read));
    // The read copy comes back with view[0] zero. Clearing it here limits the equality to what the
    // bytes carry.
    c.view[0] = 0;
    EXPECT_EQ(read, c);
}

TEST_F(StoredRecords, ProjectileInfoAndStaticObject) {
    // The layout is a homing byte, one spare byte, then three two-byte words, the last at offsets
    // 6 and 7.
    const ProjectileInfo p{6, 0x0102, 0x3803, 1250};
    const std::vector<uint8_t> pb = Stored(p, ProjectileInfoSize);
    ExpectOffsets(pb, {{"homing", 0, 1, 6},
                       {"spare", 1, 1, 0},
                       {"component", 2, 2, 0x0102},
                       {"target", 4, 2, 0x3803},
                       {"launch speed", 6, 2, 1250}});
    ProjectileInfo pr;
    ASSERT_TRUE(ReadRecord(pb.data(), pb.size(), pr));
    EXPECT_EQ(pr, p);

    // Initializer order follows stored order: serial, class, type, three two-byte coordinates at
    // 4, 6 and 8, then three direction bytes at 10 to 12 (heading first, roll last). Group, a
    // two-byte strength at 14, cursor and fire control follow. -1 and -3 store as 0xFFFF and
    // 0xFFFD.
    const StaticObject s{0x0A0B, 9, 70, -1, 2, -3, 0x10, 0x20, 0x30, 4, 0x3FF, 5, 6};
    const std::vector<uint8_t> sb = Stored(s, StaticObjectSize);
    ExpectOffsets(sb, {{"serial", 0, 2, 0x0A0B},
                       {"class", 2, 1, 9},
                       {"type", 3, 1, 70},
                       {"x", 4, 2, 0xFFFF},
                       {"z", 8, 2, 0xFFFD},
                       {"heading", 10, 1, 0x10},
                       {"roll", 12, 1, 0x30},
                       {"group", 13, 1, 4},
                       {"strength", 14, 2, 0x3FF},
                       {"cursor", 16, 1, 5},
                       {"fire control", 17, 1, 6}});
    StaticObject sr;
    ASSERT_TRUE(ReadRecord(sb.data(), sb.size(), sr));
    EXPECT_EQ(sr, s);
}

TEST_F(StoredRecords, SpareAndExtensionBytesAreIgnoredWhenRead) {
    std::vector<uint8_t> bytes = Stored(SampleSlot(), ObjectSlotSize);
    // Both spares and all four extension bytes become 0xA5, yet the read must still equal the
    // sample. So the reader takes no field from them.
    for (size_t i : {57, 65, 84, 85, 86, 87}) bytes[i] = 0xA5;
    ObjectSlot read;
    ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, SampleSlot());
}

// A record whose table index is out of range is refused and the output kept.
template <class R>
void ExpectRefused(const R& bad, size_t size, const char* what) {
    // WriteRecord still stores a record Validate rejects, which is how the invalid bytes are made.
    // The reader must then refuse them and leave out as value-initialized.
    EXPECT_FALSE(Validate(bad)) << what;
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(WriteRecord(bad, bytes.data(), size)) << what;
    R out{};
    const R before = out;
    EXPECT_FALSE(ReadRecord(bytes.data(), size, out)) << what;
    EXPECT_EQ(out, before) << what;
}

TEST_F(StoredRecords, ReadersRefuseShortInputAndOutOfRangeIndexes) {
    const std::vector<uint8_t> bytes = Stored(SampleSlot(), ObjectSlotSize);
    ObjectSlot slot;
    // One byte short and a null pointer are both refused, and slot still equals a default
    // ObjectSlot afterwards.
    EXPECT_FALSE(ReadRecord(bytes.data(), ObjectSlotSize - 1, slot));
    EXPECT_FALSE(ReadRecord(nullptr, ObjectSlotSize, slot));
    EXPECT_EQ(slot, ObjectSlot{});

    // The samples are valid, so each refusal below comes from the one field its case changes.
    EXPECT_TRUE(Validate(SampleSlot()));
    EXPECT_TRUE(Validate(SampleCraft()));
    struct SlotCase {
        const char* what;
        void (*spoil)(ObjectSlot&);
    };
    // Captureless lambdas convert to plain function pointers, so the cases fit a const array. Each
    // value lies just past one the sample shows accepted: slot class 13 passes and 16 fails,
    // colour scheme 2 passes and 3 fails.
    const SlotCase slotCases[] = {
        {"object type 161", [](ObjectSlot& s) { s.objectType = 161; }},
        {"owner type 255", [](ObjectSlot& s) { s.ownerType = 255; }},
        {"slot class 16", [](ObjectSlot& s) { s.slotClass = 16; }},
        {"colour scheme 3", [](ObjectSlot& s) { s.colourScheme = 3; }},
    };
    for (const SlotCase& c : slotCases) {
        ObjectSlot s = SampleSlot();
        c.spoil(s);
        ExpectRefused(s, ObjectSlotSize, c.what);
    }
    struct CraftCase {
        const char* what;
        void (*spoil)(CraftState&);
    };
    // Array elements past the first are checked too: current mount 1 and the kind of mount 7 each
    // refuse the record on their own.
    const CraftCase craftCases[] = {
        {"craft type 69", [](CraftState& c) { c.craftType = 69; }},
        {"leader 32", [](CraftState& c) { c.leader = 32; }},
        {"order step 3", [](CraftState& c) { c.orderStep = 3; }},
        {"ai state 69", [](CraftState& c) { c.aiState = 69; }},
        {"base state 200", [](CraftState& c) { c.baseState = 200; }},
        {"waypoint 15", [](CraftState& c) { c.currentWaypoint = 15; }},
        {"maneuver 31", [](CraftState& c) { c.maneuver = 31; }},
        {"handled count 10", [](CraftState& c) { c.handledCount = 10; }},
        {"laser groups 3", [](CraftState& c) { c.laserGroupCount = 3; }},
        {"warhead groups 3", [](CraftState& c) { c.warheadGroupCount = 3; }},
        {"laser mounts 17", [](CraftState& c) { c.totalLaserMounts = 17; }},
        {"current mount 16", [](CraftState& c) { c.currentMount[1] = 16; }},
        {"shield power 5", [](CraftState& c) { c.shieldPower = 5; }},
        {"beam power 5", [](CraftState& c) { c.beamPower = 5; }},
        {"laser kind 200", [](CraftState& c) { c.laserKind[0] = 200; }},
        {"mount kind 161", [](CraftState& c) { c.mounts[7].kind = 161; }},
    };
    for (const CraftCase& c : craftCases) {
        CraftState s = SampleCraft();
        c.spoil(s);
        ExpectRefused(s, CraftStateSize, c.what);
    }
    // Homing 6 passes in the round-trip test, and 7 is refused here.
    ExpectRefused(ProjectileInfo{7, 0, 0, 0}, ProjectileInfoSize, "homing level 7");
    // Designated initializers leave the other fields at their defaults, so only the named field
    // makes the record invalid.
    ExpectRefused(StaticObject{.objectType = 161}, StaticObjectSize, "static object type 161");
    ExpectRefused(StaticObject{.slotClass = 16}, StaticObjectSize, "static slot class 16");
}

}  // namespace
