// The renderer's test and benchmark scene: a flight started from the mission
// RENDER.QEN (whose groups only make the flight load the models the scene
// needs: the player's craft arrives, nothing else does), then the object
// tables filled by hand: the player's craft at the origin looking along +y,
// 12 fighters circling ahead, two capital ships, a turning platform, 30
// projectiles, 6 explosions lighting the craft near them, debris pieces with
// their flames, the 8 dust particles, rotating asteroids, three planets on
// the sky and the stars. Everything moves by the frame number alone, so
// frame n of the scene is the same picture on every run.
#pragma once

#include <cstdint>

#include "tools/lib/qen.h"

namespace tools {

// The mission's file name as the flight takes it and the mission itself.
constexpr const char* kRenderSceneMissionName = "mission\\RENDER.QEN";
QenMission RenderSceneMission();

// Object counts of the scene.
constexpr uint16_t kRenderSceneFighters = 12;
constexpr uint16_t kRenderSceneProjectiles = 30;
constexpr uint16_t kRenderSceneExplosions = 6;
constexpr uint16_t kRenderSceneDebris = 6;
constexpr uint16_t kRenderSceneAsteroids = 12;

// After StartMissionFlight of RENDER.QEN: empties the object tables and puts
// the scene in at frame 0 (the dust, backdrop and star options on).
void PlaceRenderScene();
// Moves every object to where it is in frame n.
void StepRenderScene(uint32_t frame);
// The player's cockpit, or the chase camera behind the player's craft (its
// ring filled with the craft's attitude, as the view key does).
void ViewRenderScene(bool chase);

}  // namespace tools
