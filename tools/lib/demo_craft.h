// The demo data set's polyhedral models: the craft (fighters, heavy craft,
// shuttles, freighters and cargo, capital ships and platforms, each type a
// variant of its family's design scaled to its radius) and the other model
// objects (buoys, mines, satellites, beacons, rocks, training gates,
// asteroids, the model warhead).
//
// A model has parts that can be targeted one by one (hull, wings, turrets of
// kind 21 turning about their pivots, engines of kind 3 that carry the
// burning sprite, shield generators, hangars, sweeping antennas), levels of
// detail down to a line or a single planar polygon, face markings that take
// the object's colour scheme, and hardpoints that give the model loader the
// type's weapon mounts (from the craft type's base row), its viewpoint, its
// docking heights and its hangar exit.
#pragma once

#include <cstdint>

#include "tools/lib/model.h"

namespace tools {

// The model of an object type whose shape is a polygon model. `large` for
// the 640x480 banks, whose levels of detail reach twice as far. Throws
// std::invalid_argument for a type without a model.
Model DemoModel(uint16_t objectType, bool large);
// The copy the craft previews show (SHIP resources): the same shape, a
// small-scale one marked with the large scale's shift 2. The previews draw
// a shape in its own units whatever its shift and place it by its size
// word, so it looks as before; the blueprint's length, which shifts the
// size word by the scale shift, reads the craft's length in metres (10 for
// the smallest fighters) where the small scale gave a quarter of it.
Model DemoPreviewModel(uint16_t objectType);

}  // namespace tools
