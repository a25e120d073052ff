// A hand-built flight for the tests of the frame input step, the player's
// controls and the cockpit keys: the message line and log of
// MessageLineTest, the player's Dart (group 0, side 1) in slot 0 at the
// origin, level and heading along +y, and an enemy group of Needles (group
// 1, side 0) to place where a test needs them. Keys and film records are fed
// to the flight code as the program runs it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightglobals.h"
#include "game/flight/flightinput.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/render/frame.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "tests/flight/messages_fixture.h"
#include "tests/support/flightscene.h"

// One frame's input as a film holds it.
struct InputFrame {
    uint16_t key = 0;
    int16_t turn = 0;
    int16_t pitch = 0;
    uint8_t buttons = 0;
    uint8_t ticks = 8;
};

class CockpitTest : public MessageLineTest {
public:
    static constexpr uint16_t kPlayer = 0;
    static constexpr uint16_t kPlayerGroup = 0;
    static constexpr uint16_t kEnemyGroup = 1;

    void SetUp() override {
        MessageLineTest::SetUp();
        Scene();
    }

    // The player's craft, level at the origin heading along +y, with its
    // roll and pitch rates; 8 ticks a frame; the forward cockpit view.
    static void Scene() {
        Difficulty = 1;
        flightscene::Group(kPlayerGroup, 1, 1);
        flightscene::Group(kEnemyGroup, 2, 0);
        CraftState& p = flightscene::Craft(kPlayer, kPlayerGroup, {0, 0, 0});
        flightscene::MakePlayer(kPlayer);
        p.rollController.rate = 0x2000;
        p.pitchController.rate = 0x0800;
        p.cruiseSpeed = 200;
        p.shieldPower = 2;
        p.laserPower = 2;
        p.beamPower = 2;
        p.boostSwitch = 0xFFFF;
        FlightView.viewObjectId = kPlayer;
        FlightView.chaseDistance = 0x400;
        // A cockpit whose views 0..20 each show a panel of their own, held
        // in memory with nothing to draw.
        for (uint16_t v = 0; v <= 20; ++v) {
            PlayerCockpit.views[v].kind = 1;
            CockpitViewBanks[v].handle = 1;
        }
        CockpitViewBanksLoaded = 1;
        CockpitView.current = 0;
        CockpitView.shown = 0;
        FrameTicks = 8;
        FrameRate = 29;
    }

    static ObjectSlot& Player() { return ObjectTable[kPlayer]; }
    static CraftState& PlayerCraft() { return CraftStates[kPlayer]; }

    // An enemy craft in `slot` at `position`.
    static CraftState& Enemy(uint16_t slot, WorldVec position) {
        return flightscene::Craft(slot, kEnemyGroup, position);
    }

    // The frame's key handled as the program handles it (no stick, no
    // buttons); the line is cleared first, so the key's message shows.
    void Key(uint16_t key) {
        Run([key] {
            ClearMessageQueue();
            FlightKey = key;
            StickTurn = 0;
            StickPitch = 0;
            ControlButtons = 0;
            HandleFlightKey();
        });
    }

    // The message on the line (kNoMessage when none) and its text.
    static uint16_t Shown() { return MessageQueue[0].number; }
    static std::string ShownText() { return MessageQueue[0].number == kNoMessage ? "" : MessageQueue[0].text; }

    // Frames of a film played through the input step (FrameTicks from each
    // record, as the frame loop takes it); `after` runs after each frame.
    void Play(const std::vector<InputFrame>& frames, const std::function<void(size_t)>& after = nullptr) {
        film.clear();
        for (const InputFrame& f : frames) {
            const uint8_t r[kInputRecordBytes] = {
                static_cast<uint8_t>(f.key),   static_cast<uint8_t>(f.key >> 8),   static_cast<uint8_t>(f.turn),
                static_cast<uint8_t>(f.turn >> 8), static_cast<uint8_t>(f.pitch), static_cast<uint8_t>(f.pitch >> 8),
                f.buttons,                      f.ticks};
            film.insert(film.end(), r, r + kInputRecordBytes);
        }
        FilmPlayback = 1;
        FilmRecord = film.data();
        FilmInputBuffer = film.data();
        FilmRecordCount = static_cast<uint32_t>(frames.size()) + 1;  // the film goes on
        RecordsPlayed = 0;
        RecordsInBuffer = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            FrameTicks = frames[i].ticks;
            FrameRate = static_cast<uint16_t>(std::max(236 / frames[i].ticks, 1));
            Run([] {
                ClearMessageQueue();
                ReadFrameInput();
            });
            if (after) after(i);
        }
    }

    std::vector<uint8_t> film;
};
