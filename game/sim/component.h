// Combat on model components and static objects: the craft-type index of an
// object type, the swept test of a segment against the components of a
// large craft's model, component damage, turret fire and the static objects'
// collisions, destruction, gunfire and drawing.
#pragma once

#include <cstdint>

// The craft type an object type stands for; 255 for a type that is not a
// craft or does not exist.
uint8_t GetCraftTypeIndex(uint16_t objectType);

// 0, or the 1-based number of the component of craft b's model that the
// segment of SweepA strikes first; sets ContactOffset on a hit. Components
// worn to strength 0 are passed through; outside the training course so are
// turned components when a is the player.
uint16_t ModelSweptTest(uint16_t a, uint16_t b);
// The damage left over for shields and hull after component `component`
// (1-based) of the craft in `slot` took what it could.
int32_t DamageComponent(uint16_t slot, uint16_t component, int32_t damage);
// An explosion on component c (0-based) of the craft in `slot`: at its
// centre (atVertex 0, kind 129) or at a random vertex of its first mesh
// (kind 127 or 128), size step size >> (6 - scale shift); at the craft's
// position for a component the model does not have. Its slot, or 0xFFFF.
uint16_t SpawnComponentExplosion(uint16_t slot, uint16_t c, uint16_t size, uint8_t atVertex);
// Sparks on a damaged large craft (ComponentSparkThreshold out of 65536 per
// call); with `final` set the large explosion of its end, which always finds
// a slot.
void ComponentSparks(uint16_t slot, uint8_t final);
// One turret's fire step: mount m of the craft in `slot` at `target`.
void FireCapitalTurrets(uint16_t slot, uint8_t m, uint16_t target);
// 0 or nonzero: a swept test of SweepA (the object in `slot`) against
// static object n.
uint16_t CollideWithStaticObject(uint16_t slot, uint16_t n);
// The effect of projectile `projectile` striking static object n.
void ProjectileHitsStaticObject(uint16_t projectile, uint16_t n);
// The fire control of gun emplacement n, once per frame.
void UpdateStaticObjectFire(uint16_t n);
// Adds static object n to the scene; its orientation and view position are
// current.
void DrawStaticObject(uint16_t n);
