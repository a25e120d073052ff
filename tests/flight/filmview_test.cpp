// The film viewer's keys, camera, labels and counters on a hand-built
// flight (the cockpit tests' scene): the player's craft in slot 0 and two
// enemy craft ahead of it.
#include "game/flight/filmview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/trig.h"
#include "tests/flight/cockpit_fixture.h"

namespace {

// Fixture on the cockpit tests' scene with two enemy craft added; SetUp leaves the viewer as its
// loop starts it (camera on the player's slot, nothing tracked, labels set) without drawing a
// frame.
class FilmViewTest : public CockpitTest {
public:
    // Slot numbers of the two enemy craft; the cycle tests expect 'c' to visit them in ascending
    // slot order, kEnemyA before kEnemyB, and then to wrap to kPlayer.
    static constexpr uint16_t kEnemyA = 3;
    static constexpr uint16_t kEnemyB = 5;

    void SetUp() override {
        CockpitTest::SetUp();
        // Both enemies lie ahead along y, on opposite sides in x and z, so each tests its own
        // centring and neither hides the other.
        Enemy(kEnemyA, {3000, 20000, 500});
        Enemy(kEnemyB, {-4000, 30000, -800});
        FilmPlayback = 1;
        // The capacity test measures RecordsPlayed against this limit of 0x20000 = 131072 records.
        FilmRecordLimit = 0x20000;
        // The play and pause test treats RecordsPlayed equal to this count as the film's end.
        FilmRecordCount = 100;
        Run([] { StartFilmViewerLoopWithoutFrame(); });
    }

    // The loop's camera reset and labels (the frame itself is the
    // renderer's, which this scene has no buffers for).
    static void StartFilmViewerLoopWithoutFrame() {
        // The camera always starts on the player's craft with nothing tracked, and the two label
        // updates that follow make the shown labels match that state.
        FilmCamera.followed = PlayerRefs.slotIndex;
        FilmCamera.tracked = NoObject;
        UpdateFilmLabels(kFilmShowFollowed);
        UpdateFilmLabels(kFilmClearTracked);
    }

    // One pass of the viewer's input: a key, the buttons and the stick.
    void Input(uint16_t key, uint16_t buttons = 0, int16_t turn = 0, int16_t pitch = 0) {
        // One call sets every input the viewer reads and applies them once, so a held button or
        // stick needs one Input per frame, which is why the tests call it in loops.
        Run([=] {
            FlightKey = key;
            ControlButtons = buttons;
            StickTurn = turn;
            StickPitch = pitch;
            ApplyFilmInput();
        });
    }

    void Camera() {
        // Placing the camera also checks the followed and tracked slots; the lost-object test
        // relies on that to drop a destroyed craft.
        Run([] { PlaceFilmCamera(); });
    }

    // Where a world point lies from the camera: side, down, depth.
    static std::array<int64_t, 3> CameraSpace(const WorldVec& p) {
        // The differences are taken in 64 bits so that the products with the matrix entries below
        // cannot overflow.
        const int64_t dx = int64_t{p.x} - ViewCameraPosition.x;
        const int64_t dy = int64_t{p.y} - ViewCameraPosition.y;
        const int64_t dz = int64_t{p.z} - ViewCameraPosition.z;
        const int32_t* m = CameraMatrix;
        // Component k is dx*m[k] + dz*m[3+k] + dy*m[6+k]: the matrix rows for world x, z and y are
        // stored in that order, and column k gives camera axis k (side, down, depth).
        return {dx * m[0] + dy * m[6] + dz * m[3], dx * m[1] + dy * m[7] + dz * m[4], dx * m[2] + dy * m[8] + dz * m[5]};
    }

    // The point lies ahead, within a small angle of the view's centre.
    static void ExpectCentred(const WorldVec& p, const char* what) {
        const auto v = CameraSpace(p);
        EXPECT_GT(v[2], 0) << what;
        // Side and down must each stay under depth/40, about 1.4 degrees off the axis; at a depth
        // of 20000 that is under 500.
        EXPECT_LT(std::llabs(v[0]), v[2] / 40) << what;
        EXPECT_LT(std::llabs(v[1]), v[2] / 40) << what;
    }
};

TEST_F(FilmViewTest, TheFollowedCycleIncludesThePlayersCraft) {
    struct Case {
        uint16_t key;
        std::vector<uint16_t> followed;
    };
    // From the player's slot, 'c' steps up through the slots (3, 5, then back round to 0, then 3)
    // and 'C' steps down (5, 3, 0, 5), so the ring is the player plus both enemies.
    for (const Case& c : {Case{'c', {kEnemyA, kEnemyB, kPlayer, kEnemyA}}, Case{'C', {kEnemyB, kEnemyA, kPlayer, kEnemyB}}}) {
        FilmCamera.followed = kPlayer;
        for (size_t k = 0; k < c.followed.size(); ++k) {
            Input(c.key);
            EXPECT_EQ(FilmCamera.followed, c.followed[k]) << char(c.key) << " press " << k;
            // Every press shows the followed label again and copies the new object's type into
            // followedType.
            EXPECT_EQ(FilmViewer.followedShown, 1);
            EXPECT_EQ(FilmCamera.followedType, ObjectTable[c.followed[k]].objectType);
        }
    }
    // The tracked object cycles the same ring, and T starts at its head.
    Input('t');
    EXPECT_EQ(FilmCamera.tracked, kPlayer);
    Input('o');
    EXPECT_EQ(FilmCamera.tracked, kEnemyA);
    // A second 't' ends tracking altogether and hides its label, rather than stepping on.
    Input('t');
    EXPECT_EQ(FilmCamera.tracked, NoObject);
    EXPECT_EQ(FilmViewer.trackedShown, 0);
}

TEST_F(FilmViewTest, TheFreeCameraStartsWhereItFollowedAndFacesTheFollowedObject) {
    Input('c');
    ASSERT_EQ(FilmCamera.followed, kEnemyA);
    // The stick swings the camera round the craft before it is let go.
    for (int k = 0; k < 10; ++k) Input(0, 0, 12000, -6000);
    EXPECT_NE(FilmCamera.viewTurnOffset, 0);
    Camera();
    // The position while following, after the stick swing; the free camera must start exactly
    // here.
    const WorldVec behind = ViewCameraPosition;
    ExpectCentred(ObjectTable[kEnemyA].position, "following");

    Input('f');
    EXPECT_EQ(FilmCamera.freeCamera, 1);
    // The status message takes one number in free mode and another when following resumes (133);
    // the followed label is hidden only while the camera is free.
    EXPECT_EQ(FilmViewer.statusMessage, 69);
    EXPECT_EQ(FilmViewer.followedShown, 0);
    Camera();
    EXPECT_EQ(ViewCameraPosition, behind);
    ExpectCentred(ObjectTable[kEnemyA].position, "free");

    // The first button flies the camera towards what it faces, the second
    // back.
    const auto before = CameraSpace(ObjectTable[kEnemyA].position)[2];
    // Twenty passes with the first button held reduce the enemy's depth in view.
    for (int k = 0; k < 20; ++k) Input(0, 1);
    Camera();
    const auto nearer = CameraSpace(ObjectTable[kEnemyA].position)[2];
    EXPECT_LT(nearer, before);
    // Twice as many passes with the second button end farther off than the starting depth, so the
    // backward move is not blocked at the start point.
    for (int k = 0; k < 40; ++k) Input(0, 2);
    Camera();
    EXPECT_GT(CameraSpace(ObjectTable[kEnemyA].position)[2], before);

    Input('f');
    EXPECT_EQ(FilmCamera.freeCamera, 0);
    EXPECT_EQ(FilmViewer.statusMessage, 68);
    EXPECT_EQ(FilmViewer.followedShown, 1);
}

TEST_F(FilmViewTest, TrackingTurnsTheCameraAndALostObjectEndsIt) {
    Input('t');
    Input('o');
    ASSERT_EQ(FilmCamera.tracked, kEnemyA);
    Camera();
    ExpectCentred(ObjectTable[kEnemyA].position, "tracked");

    // The craft is destroyed and its slot taken by an explosion.
    ObjectTable[kEnemyA].objectType = 0;
    // Placing the camera finds the tracked slot's type 0, clears tracking and hides the tracked
    // label.
    Camera();
    EXPECT_EQ(FilmCamera.tracked, NoObject);
    EXPECT_EQ(FilmViewer.trackedShown, 0);

    // A followed object that is gone gives way to the player's craft (the
    // cycle passes the lost one).
    Input('c');
    // The step from the player lands on kEnemyB because kEnemyA, now type 0, is skipped.
    ASSERT_EQ(FilmCamera.followed, kEnemyB);
    ObjectTable[kEnemyB].objectType = 0;
    Camera();
    EXPECT_EQ(FilmCamera.followed, kPlayer);
    EXPECT_EQ(FilmViewer.followedShown, 1);
    EXPECT_EQ(FilmCamera.followedType, ObjectTable[kPlayer].objectType);
}

TEST_F(FilmViewTest, PlayPauseAndFastModeFollowTheFilmsEnd) {
    struct Case {
        uint16_t key;
        uint8_t playing, fast;
        bool atEnd;
        uint8_t playingAfter, fastAfter;
        uint16_t status;
    };
    // Each row gives key, playing, fast and at-end before, then playing, fast and the status
    // message expected after. 'p' toggles play except at the end, where it stays paused; 'a'
    // starts fast play, and 'A' during fast play turns fast off and keeps playing; at the end 'a'
    // neither plays nor keeps fast mode.
    const Case cases[] = {
        {'p', 0, 0, false, 1, 0, 63}, {'P', 1, 0, false, 0, 0, 64}, {'p', 0, 0, true, 0, 0, 62},
        {'p', 1, 1, false, 0, 1, 64},  // fast mode stays through a pause
        {'a', 0, 0, false, 1, 1, 65}, {'A', 1, 1, false, 1, 0, 66}, {'a', 0, 0, true, 0, 0, 62},
        {'a', 0, 1, true, 0, 0, 66},
    };
    for (const Case& c : cases) {
        FilmPlaying = c.playing;
        FilmFastMode = c.fast;
        // 10 of the 100 records stands for the middle of the film.
        RecordsPlayed = c.atEnd ? FilmRecordCount : 10;
        Input(c.key);
        const std::string row = std::string(1, char(c.key)) + " playing " + std::to_string(c.playing) + " fast " +
                                std::to_string(c.fast) + (c.atEnd ? " at the end" : "");
        EXPECT_EQ(FilmPlaying, c.playingAfter) << row;
        EXPECT_EQ(FilmFastMode, c.fastAfter) << row;
        EXPECT_EQ(FilmViewer.statusMessage, c.status) << row;
    }
}

TEST_F(FilmViewTest, TakingTheControlsNeedsAFlyingCraftOfAnAllowedType) {
    struct Case {
        uint8_t type;
        uint8_t status;
        bool allowed;
    };
    // Types 5, 9, 12 and 16 with status 0 may take control; types 4, 10 and 13 may not; type 6
    // with status 2 or 3 may not either.
    const Case cases[] = {{5, 0, true},  {9, 0, true},   {12, 0, true}, {16, 0, true}, {4, 0, false},
                          {10, 0, false}, {13, 0, false}, {6, 2, false}, {6, 3, false}};
    for (const Case& c : cases) {
        Player().objectType = c.type;
        PlayerCraft().status = c.status;
        // Each row starts from an empty viewer record, so takeControl and exit from one row cannot
        // pass the next.
        FilmViewer = FilmViewerRecord{};
        FilmPlaying = 1;
        Input('s');
        EXPECT_EQ(FilmViewer.takeControl, c.allowed ? 1 : 0) << int(c.type) << " " << int(c.status);
        EXPECT_EQ(FilmViewer.exit, c.allowed ? 1 : 0) << int(c.type) << " " << int(c.status);
        EXPECT_EQ(FilmPlaying, c.allowed ? 0 : 1);
        // Taking control leaves statusMessage at 0xFFFF; a refusal sets 164.
        EXPECT_EQ(FilmViewer.statusMessage, c.allowed ? 0xFFFF : 164) << int(c.type) << " " << int(c.status);
    }
}

TEST_F(FilmViewTest, TheLeavingKeysSetTheOutcome) {
    // 'e' and 'E' give mission state 15, 'l' and 'L' give 14, and Esc (27) gives 16; each key ends
    // the viewer and stops playback without taking control.
    for (const auto& [key, state] : {std::pair<uint16_t, uint8_t>{'e', 15}, {'E', 15}, {'l', 14}, {'L', 14}, {27, 16}}) {
        FilmViewer = FilmViewerRecord{};
        FilmPlaying = 1;
        MissionState = 3;
        Input(key);
        EXPECT_EQ(MissionState, state) << key;
        EXPECT_EQ(FilmViewer.exit, 1) << key;
        EXPECT_EQ(FilmViewer.takeControl, 0) << key;
        EXPECT_EQ(FilmPlaying, 0) << key;
    }
}

TEST_F(FilmViewTest, ZoomSpeedsUpWhileHeldAndTheDistanceStaysInItsRange) {
    // A fixed frame step of 8 ticks, so the zoom rate depends only on how long a button has been
    // held.
    FrameTicks = 8;
    uint16_t last = FilmCamera.distance;
    for (int k = 0; k < 200; ++k) {
        Input(0, 1);
        EXPECT_LE(FilmCamera.distance, last);
        last = FilmCamera.distance;
    }
    // Two hundred passes reach the near limit 0 with the speed at kFilmZoomMost; releasing both
    // buttons returns the speed to kFilmZoomRest.
    EXPECT_EQ(FilmCamera.distance, 0);
    EXPECT_EQ(FilmCamera.zoomSpeed, kFilmZoomMost);
    Input(0, 0);
    EXPECT_EQ(FilmCamera.zoomSpeed, kFilmZoomRest);
    for (int k = 0; k < 200; ++k) Input(0, 2);
    EXPECT_EQ(FilmCamera.distance, kFilmCameraFarthest);
    // Both buttons together are no zoom.
    Input(0, 3);
    EXPECT_EQ(FilmCamera.zoomSpeed, kFilmZoomRest);
    EXPECT_EQ(FilmCamera.distance, kFilmCameraFarthest);
}

TEST_F(FilmViewTest, TheCapacityCounterRunsFrom99To0) {
    struct Case {
        uint32_t played;
        uint16_t shown;
    };
    // With the 131072-record limit, 0 to 1311 records still show 99, half the limit (65536) shows
    // 50, 130000 shows 1, and the limit or anything past it shows 0.
    for (const Case& c : {Case{0, 99}, Case{1310, 99}, Case{1311, 99}, Case{65536, 50}, Case{130000, 1},
                          Case{131072, 0}, Case{500000, 0}}) {
        RecordsPlayed = c.played;
        EXPECT_EQ(FilmCapacityLeft(), c.shown) << c.played;
    }
}

TEST_F(FilmViewTest, ObjectStatusWords) {
    struct Case {
        const char* what;
        uint8_t captured;
        uint16_t working;
        uint16_t rearShield;
        uint8_t slotClass;
        uint16_t index;
    };
    // The expected index per case: flying 0, captured and disabled 3, disabled 2, no shields 6 in
    // slot class 1 but 0 in class 0.
    const Case cases[] = {
        {"flying", 0, 0x3FF, 10, 1, 0},          {"captured and disabled", 1, 0, 0, 1, 3},
        {"disabled", 0, 0, 0, 1, 2},             {"no shields", 0, 0x3FF, 0, 1, 6},
        {"no shields in class 0", 0, 0x3FF, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CraftState& craft = Enemy(kEnemyA, {0, 1000, 0});
        craft.capturedMark = c.captured;
        craft.primaryWorking = c.working;
        // The front shield is 0 in every row, so rearShield alone decides whether the craft still
        // has shields.
        craft.frontShield = 0;
        craft.rearShield = c.rearShield;
        ObjectTable[kEnemyA].slotClass = c.slotClass;
        EXPECT_EQ(FilmObjectStatus(kEnemyA), c.index) << c.what;
    }
    ObjectSlot& warhead = ObjectTable[ProjectileSlotFirst];
    // A type-143 object in the first projectile slot reports 4, and 5 once its ProjectileInfos
    // entry has homing level 2.
    warhead.objectType = 143;
    warhead.status = 1;
    EXPECT_EQ(FilmObjectStatus(ProjectileSlotFirst), 4);
    ProjectileInfos[0].homingLevel = 2;
    EXPECT_EQ(FilmObjectStatus(ProjectileSlotFirst), 5);
    // NoObject reports 0.
    EXPECT_EQ(FilmObjectStatus(NoObject), 0);
}

}  // namespace
