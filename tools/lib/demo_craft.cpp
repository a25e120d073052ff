#include "tools/lib/demo_craft.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/render/shape.h"
#include "game/render/trig.h"
#include "game/sim/types.h"

namespace tools {

namespace {

// Design coordinates: x to the side, y to the rear (the nose at -y), z up,
// the object's radius 100.
using D3 = std::array<int, 3>;

// Colour codes (bands of the shade ramps; bit 7 for flat faces). Band 13
// takes the object's colour scheme.
constexpr uint8_t kMetal = 1;
constexpr uint8_t kSteel = 2;
constexpr uint8_t kBronze = 3;
constexpr uint8_t kRust = 4;
constexpr uint8_t kPale = 5;
constexpr uint8_t kGlass = 0x80 | 10;
constexpr uint8_t kScheme = 13;
constexpr uint8_t kGlow = 16;
constexpr uint8_t kHotGlow = 17;
constexpr uint8_t kSignal = 21;  // the cycling palette entries
constexpr uint8_t kTrim = 24;
// Palette indexes of single polygons and lines.
constexpr uint8_t kFarGrey = 72;
constexpr uint8_t kPanelBlue = 96;
constexpr uint8_t kAntenna = 76;
constexpr uint8_t kWarheadTrail = 207;

constexpr uint16_t kHullKind = 1;
constexpr uint16_t kFinKind = 2;
constexpr uint16_t kEngineKind = 3;
constexpr uint16_t kGunBlisterKind = 4;
constexpr uint16_t kLauncherKind = 5;
constexpr uint16_t kShieldKind = 8;
constexpr uint16_t kSensorKind = 10;
constexpr uint16_t kSweepKind = 11;
constexpr uint16_t kAerialKind = 12;
constexpr uint16_t kBeaconKind = 13;
constexpr uint16_t kHangarKind = 14;
constexpr uint16_t kPowerKind = 22;
constexpr uint16_t kScannerKind = 23;
constexpr uint16_t kRelayKind = 24;
constexpr uint16_t kTrackerKind = 25;
constexpr uint16_t kObstacleKind = 17;
constexpr uint16_t kGateRingKind = 5;
constexpr uint16_t kGatePostKind = 18;
constexpr uint16_t kGateCrossKind = 19;
constexpr uint8_t kDestroyable = 0x02;
constexpr uint8_t kHitFirst = 0x01;

int64_t Cross(const ModelPoint& a, const ModelPoint& b, const ModelPoint& c, int axis) {
    const int64_t u[3] = {int64_t{b.x} - a.x, int64_t{b.y} - a.y, int64_t{b.z} - a.z};
    const int64_t v[3] = {int64_t{c.x} - a.x, int64_t{c.y} - a.y, int64_t{c.z} - a.z};
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    return u[i] * v[j] - u[j] * v[i];
}

// The face whose outward normal points most along (dx, dy, dz).
size_t FaceToward(const ModelMesh& mesh, int dx, int dy, int dz) {
    size_t best = 0;
    bool found = false;
    __int128 bestSquare = 0;
    __int128 bestLength = 1;
    for (size_t k = 0; k < mesh.faces.size(); ++k) {
        const auto& c = mesh.faces[k].corners;
        if (c.size() < 3) continue;
        int64_t n[3] = {0, 0, 0};
        for (size_t i = 1; i + 1 < c.size(); ++i)
            for (int a = 0; a < 3; ++a) n[a] += Cross(mesh.vertices[c[0]], mesh.vertices[c[i]], mesh.vertices[c[i + 1]], a);
        while (std::llabs(n[0]) >= (1 << 20) || std::llabs(n[1]) >= (1 << 20) || std::llabs(n[2]) >= (1 << 20))
            for (int64_t& c : n) c /= 2;
        // Compare cosines by their squares (with sign), in integers.
        const __int128 along = __int128(n[0]) * dx + __int128(n[1]) * dy + __int128(n[2]) * dz;
        const __int128 length = __int128(n[0]) * n[0] + __int128(n[1]) * n[1] + __int128(n[2]) * n[2];
        if (length == 0) continue;
        // along^2 / length, signed, against the best so far: a/b > c/d.
        const __int128 square = along * (along < 0 ? -along : along);
        if (!found || square * bestLength > bestSquare * length) {
            found = true;
            bestSquare = square;
            bestLength = length;
            best = k;
        }
    }
    return best;
}

// Another solid joined into a mesh (the union is drawn through the face
// tree of a tree mesh).
void Join(ModelMesh& into, const ModelMesh& piece) {
    const auto base = static_cast<uint8_t>(into.vertices.size());
    into.vertices.insert(into.vertices.end(), piece.vertices.begin(), piece.vertices.end());
    for (ModelFace f : piece.faces) {
        for (uint8_t& c : f.corners) c = static_cast<uint8_t>(c + base);
        into.faces.push_back(std::move(f));
    }
}

// A band across a four-cornered face along its first side, from `from` to
// `to` 32nds of the way toward the opposite side.
MarkingPolygon Stripe(uint8_t from, uint8_t to) {
    MarkingPolygon p;
    p.corners = {{0, from, 0}, {1, 0, from}, {1, 0, to}, {0, to, 0}};
    return p;
}

// A small triangle at the face's third corner, drawn only nearer than
// `gate` (world units of depth).
MarkingPolygon Roundel(int32_t gate) {
    MarkingPolygon p;
    p.gateDepth = gate;
    p.corners = {{2, 6, 6}, {2, 12, 4}, {2, 4, 12}};
    return p;
}

MarkingPolygon Slash(uint8_t width) {
    MarkingPolygon p;
    p.lineWidth = width;
    p.corners = {{0, 8, 8}, {2, 8, 8}};
    return p;
}

// r times a Unit15, rounded.
int Turn(int r, int32_t unit) { return static_cast<int>((int64_t{r} * unit + (unit < 0 ? -16384 : 16384)) / 32768); }

// Marks the face that looks most along (dx, dy, dz): one colour per
// polygon. Faces of fewer than four corners keep no marking.
void Mark(ModelMesh& mesh, int dx, int dy, int dz, std::vector<uint8_t> colours, std::vector<MarkingPolygon> polygons) {
    ModelFace& face = mesh.faces[FaceToward(mesh, dx, dy, dz)];
    if (face.corners.size() < 4) return;
    FaceMarking marking;
    marking.colours = std::move(colours);
    marking.polygons = std::move(polygons);
    face.marking = marking;
}

// A solid built along the model's y axis stood up along z (y and z
// exchanged; the corners reversed, since the exchange mirrors).
ModelMesh Upright(ModelMesh mesh) {
    for (ModelPoint& p : mesh.vertices) std::swap(p.y, p.z);
    for (ModelFace& f : mesh.faces) std::reverse(f.corners.begin(), f.corners.end());
    return mesh;
}

// A repeatable sequence for the rocks' shapes.
struct Lcg {
    uint32_t state;
    int Next(int lo, int hi) {
        state = state * 1103515245u + 12345u;
        return lo + int((state >> 8) % uint32_t(hi - lo + 1));
    }
};

class Designer {
public:
    Designer(int32_t radius, int8_t scaleShift, bool large) : radius_(radius), large_(large) {
        model.scaleShift = scaleShift;
        // Model units of the radius: twice the world's, or half of it with
        // scale shift 2.
        unit_ = scaleShift == 2 ? radius / 2 : 2 * radius;
        model.size = static_cast<uint16_t>(std::min<int32_t>(unit_, 0xFFFF));
        model.maxDepth = Reach(256) + Reach(2);
    }

    Model model;

    int16_t S(int v) const {
        return static_cast<int16_t>(std::clamp<int64_t>(int64_t{v} * unit_ / 100, -32000, 32000));
    }
    ModelPoint P(const D3& d) const { return {S(d[0]), S(d[1]), S(d[2])}; }
    // World units of a design length.
    int32_t World(int v) const { return static_cast<int32_t>(int64_t{v} * radius_ / 100); }
    // A depth of so many radii; levels of detail reach twice as far at 640x480.
    int32_t Reach(int radii) const {
        return static_cast<int32_t>(std::min<int64_t>(int64_t{radius_} * radii * (large_ ? 2 : 1), 0x7FFF0000));
    }

    ModelMesh Hull(const std::vector<D3>& points, uint8_t colour, bool lit, uint8_t type = kMeshFlatOriented) const {
        std::vector<ModelPoint> p;
        for (const D3& d : points) p.push_back(P(d));
        ModelMesh m;
        std::string error;
        if (!ConvexHullMesh(p, type, colour, m, error)) throw std::logic_error(error);
        for (ModelFace& f : m.faces) f.vertexLit = lit;
        return m;
    }
    // Every combination of signs of the non-zero x and z, at each y.
    ModelMesh Section(const std::vector<D3>& halfSizes, uint8_t colour, bool lit, D3 at = {0, 0, 0}) const {
        std::vector<D3> points;
        for (const D3& h : halfSizes)
            for (int sx : {-1, 1})
                for (int sz : {-1, 1}) points.push_back({at[0] + sx * h[0], at[1] + h[1], at[2] + sz * h[2]});
        return Hull(points, colour, lit);
    }
    ModelMesh Block(D3 lo, D3 hi, uint8_t colour, bool lit) const {
        ModelMesh m = BoxMesh(P(lo), P(hi), kMeshFlatOriented, colour);
        for (ModelFace& f : m.faces) f.vertexLit = lit;
        return m;
    }
    // An n-sided prism along y, radius r around (x, z), from y0 to y1.
    ModelMesh Prism(int n, int r, int x, int z, int y0, int y1, uint8_t colour, bool lit) const {
        std::vector<D3> points;
        for (int k = 0; k < n; ++k) {
            const auto a = static_cast<Angle16>((2 * k + 1) * 0x8000 / n);
            const int px = x + Turn(r, Cosine(a));
            const int pz = z + Turn(r, Sine(a));
            points.push_back({px, y0, pz});
            points.push_back({px, y1, pz});
        }
        return Hull(points, colour, lit);
    }
    // A line set from nose to tail, the far look of a long object.
    ModelMesh FarLine(D3 a, D3 b, uint8_t colour) const {
        ModelMesh m;
        m.type = kMeshLinesOriented;
        m.vertices = {P(a), P(b)};
        m.lines = {{static_cast<int16_t>(std::clamp(World(40), 2, 2000)), 0, 1, colour}};
        return m;
    }
    // A single polygon in the model's x-y plane (corners in world units).
    ModelMesh Plate(const std::vector<std::array<int, 2>>& corners, uint8_t colour) const {
        ModelMesh m;
        m.type = kMeshPlanar;
        m.planarColour = colour;
        for (const auto& c : corners)
            m.planarCorners.push_back({static_cast<int16_t>(std::clamp(World(c[0]), -32000, 32000)),
                                       static_cast<int16_t>(std::clamp(World(c[1]), -32000, 32000))});
        return m;
    }

    size_t Add(ModelMesh mesh) {
        model.meshes.push_back(std::move(mesh));
        return model.meshes.size() - 1;
    }
    // A part with (depth, mesh) levels; the last reaches every depth.
    ModelPart& Part(uint16_t kind, const std::vector<std::pair<int32_t, size_t>>& lods, uint8_t flags = 0) {
        ModelPart part;
        part.kind = kind;
        part.damageFlags = flags;
        for (const auto& [depth, mesh] : lods) part.lods.push_back({depth, mesh});
        model.parts.push_back(part);
        return model.parts.back();
    }

    // Hardpoint coordinates: world offsets doubled (the loader halves them).
    ModelHardpoint Point(uint8_t code, int32_t side, int32_t up, int32_t forward, uint8_t parameter = 0) const {
        const auto twice = [](int32_t v) { return static_cast<int16_t>(std::clamp(2 * v, -32000, 32000)); };
        return {code, twice(side), twice(up), twice(forward), parameter};
    }

private:
    int32_t radius_;
    bool large_;
    int32_t unit_;
};

// ------------------------------------------------------------------ hardpoints from the craft type

bool HasTurrets(const CraftTypeRow& craft) { return craft.laserKind[0] != 0 && craft.laserFireKind[0] == 2; }

// The weapon mounts that lie on the hull (all but turret lasers) and the
// viewpoint, as the base row gives them.
std::vector<ModelHardpoint> HullHardpoints(const Designer& d, const CraftTypeRow& craft) {
    std::vector<ModelHardpoint> points;
    const auto group = [&](uint8_t kind, uint8_t first, uint8_t count) {
        for (int k = first; k < first + count && k < 16; ++k) {
            const CraftTypeMount& m = craft.mounts[k];
            points.push_back(d.Point(static_cast<uint8_t>(kind + 120), m.side, m.up, m.forward));
        }
    };
    for (int g = 0; g < 2; ++g)
        if (craft.laserKind[g] != 0 && !(g == 0 && HasTurrets(craft)))
            group(craft.laserKind[g], craft.firstLaserMount[g], craft.laserMountCount[g]);
    for (int g = 0; g < 2; ++g)
        if (craft.warheadKind[g] != 0)
            group(craft.warheadKind[g], craft.firstWarheadMount[g], craft.warheadMountCount[g]);
    if (craft.viewpointForward != 0 || craft.viewpointUp != 0)
        points.push_back(d.Point(31, 0, craft.viewpointUp, craft.viewpointForward));
    return points;
}

// Docking heights: the header words and the hardpoints that repeat them (a
// carried craft's top, a carrier's belly).
void Docking(Designer& d, std::vector<ModelHardpoint>& points, int top, int belly, bool carrier) {
    // Even words, so that their halves are exact.
    d.model.secondDockingWord = static_cast<int16_t>(d.S(top) & ~1);
    d.model.dockingWord = static_cast<int16_t>(d.S(-belly) & ~1);
    const int32_t topWorld = d.model.secondDockingWord / 2;
    const int32_t bellyWorld = d.model.dockingWord / 2;
    points.push_back({kHardpointCarriedA, 0, static_cast<int16_t>(2 * topWorld), 0, 0});
    points.push_back({kHardpointCarriedB, 0, static_cast<int16_t>(2 * topWorld), 0, 0});
    if (carrier) {
        points.push_back({kHardpointCarrierA, 0, static_cast<int16_t>(2 * bellyWorld), 0, 0});
        points.push_back({kHardpointCarrierB, 0, static_cast<int16_t>(2 * bellyWorld), 0, 0});
    }
}

// Turret parts (kind 21) for the laser mounts of a turret craft, in mount
// order right after the hull: each on a pedestal from `deck` up to the
// mount, turning about the up axis, the barrel toward the nose; its two
// hardpoints: the mount, then the muzzle (the barrel's mouth).
void Turrets(Designer& d, const CraftTypeRow& craft, int deck) {
    if (!HasTurrets(craft)) return;
    const uint8_t code = static_cast<uint8_t>(craft.laserKind[0] + 120);
    for (int k = craft.firstLaserMount[0]; k < craft.firstLaserMount[0] + craft.laserMountCount[0] && k < 16; ++k) {
        const CraftTypeMount& m = craft.mounts[k];
        // The mount in design units (the mounts are world offsets).
        const int x = int(int64_t{m.side} * 100 / std::max<int32_t>(d.World(100), 1));
        const int up = int(int64_t{m.up} * 100 / std::max<int32_t>(d.World(100), 1));
        const int y = -int(int64_t{m.forward} * 100 / std::max<int32_t>(d.World(100), 1));
        ModelMesh turret = d.Block({x - 4, y - 4, up - 1}, {x + 4, y + 4, up + 3}, kBronze, true);
        // The barrel's first corner lies at its mouth: the muzzle vertex.
        const auto muzzle = static_cast<uint8_t>(turret.vertices.size());
        Join(turret, d.Block({x - 1, y - 14, up}, {x + 1, y - 4, up + 2}, kRust, true));
        if (up - 1 > deck) Join(turret, d.Block({x - 2, y - 2, deck}, {x + 2, y + 2, up - 1}, kSteel, true));
        turret.type = kMeshTreeOriented;
        const size_t near = d.Add(turret);
        const size_t far = d.Add(d.Block({x - 4, y - 6, up - 1}, {x + 4, y + 4, up + 3}, kBronze, false));
        ModelPart& part = d.Part(kTurretPartKind, {{d.Reach(30), near}, {0, far}}, kDestroyable | kHitFirst);
        part.maxDepth = d.Reach(120);
        ModelPivot pivot;
        pivot.point = d.P({x, y, up});
        part.pivot = pivot;
        part.hardpoints = {d.Point(code, m.side, m.up, m.forward), d.Point(code, m.side, m.up, m.forward, muzzle)};
    }
}

// ------------------------------------------------------------------ craft families

void Fighter(Designer& d, const CraftTypeRow& craft, int variant, bool markedFin) {
    ModelMesh fuselage = d.Hull({{0, -100, 0}, {-12, -55, -8}, {12, -55, -8}, {-12, -55, 8}, {12, -55, 8},
                                 {-15, 40, -10}, {15, 40, -10}, {-15, 40, 10}, {15, 40, 10}, {-10, 70, -8},
                                 {10, 70, -8}, {-10, 70, 8}, {10, 70, 8}},
                                kMetal, true);
    ModelMesh near = fuselage;
    Join(near, d.Hull({{0, -52, 8}, {-7, -36, 8}, {7, -36, 8}, {0, -30, 15}, {-7, -6, 8}, {7, -6, 8}, {0, -12, 13}},
                      kGlass, true));
    near.type = kMeshTreeOriented;
    near.backReferences = true;
    for (ModelFace& f : fuselage.faces) f.vertexLit = false;
    const size_t hullNear = d.Add(near);
    const size_t hullMid = d.Add(fuselage);
    const size_t hullFar = d.Add(d.FarLine({0, -100, 0}, {0, 70, 0}, kFarGrey));
    ModelPart& hull = d.Part(kHullKind, {{d.Reach(12), hullNear}, {d.Reach(50), hullMid}, {0, hullFar}});
    hull.hardpoints = HullHardpoints(d, craft);
    Docking(d, hull.hardpoints, 15, 10, false);

    // Wings: swept, straight or delta.
    static const std::array<std::array<int, 6>, 3> shapes = {{
        {-10, 50, 85, 45, 60, 3},  // root front, root back, tip x, tip front, tip back, sweep drop
        {0, 40, 80, 10, 35, 2},
        {-40, 60, 75, 52, 62, 4},
    }};
    const auto& w = shapes[size_t(variant % 3)];
    const uint8_t wingColour = static_cast<uint8_t>(kSteel + variant % 3);
    for (int side : {-1, 1}) {
        ModelMesh wing = d.Hull({{side * 16, w[0], 3}, {side * 16, w[1], 3}, {side * 16, w[0], -3}, {side * 16, w[1], -3},
                                 {side * w[2], w[3], 1 - w[5]}, {side * w[2], w[4], 1 - w[5]},
                                 {side * w[2], w[3], -1 - w[5]}, {side * w[2], w[4], -1 - w[5]}},
                                wingColour, true);
        Mark(wing, 0, 0, 1, {kScheme, kTrim}, {Stripe(6, 12), Roundel(d.Reach(6))});
        const size_t wingNear = d.Add(wing);
        const size_t wingFar = d.Add(d.Plate({{side * 16, w[0]}, {side * w[2], w[3]}, {side * w[2], w[4]}, {side * 16, w[1]}},
                                             kFarGrey));
        // The wings break off when the craft blows up.
        ModelPart& part = d.Part(kHullKind, {{d.Reach(40), wingNear}, {0, wingFar}}, kDestroyable);
        part.group = 1;
        part.groupCentre = d.P({0, 20, 0});
        part.centre = d.P({side * 45, 25, 0});
    }
    const size_t engine = d.Add(d.Block({-9, 70, -7}, {9, 88, 7}, kGlow, true));
    d.Part(kEngineKind, {{0, engine}}).maxDepth = d.Reach(60);

    // A two-sided fin; on a type whose fin is of kind 2 it carries the
    // markings that show only on the player's side.
    ModelMesh fin;
    fin.type = kMeshFlatOriented;
    fin.vertices = {d.P({0, 30, 10}), d.P({0, 65, 10}), d.P({0, 72, 32}), d.P({0, 55, 32})};
    ModelFace face;
    face.corners = {0, 1, 2, 3};
    face.colour = markedFin ? kScheme : kPale;
    face.twoSided = true;
    if (markedFin) {
        FaceMarking marking;
        marking.colours = {kTrim, kSignal};
        marking.polygons = {Stripe(4, 10), Slash(2)};
        face.marking = marking;
    }
    fin.faces = {face};
    d.Part(markedFin ? kFinKind : kHullKind, {{0, d.Add(fin)}}).maxDepth = d.Reach(30);
}

void Heavy(Designer& d, const CraftTypeRow& craft, int variant) {
    ModelMesh body = d.Section({{14, -90, 6}, {22, -60, 14}, {22, 60, 14}, {16, 82, 10}}, kRust, true);
    ModelMesh near = body;
    Join(near, d.Hull({{0, -62, 14}, {-9, -45, 14}, {9, -45, 14}, {0, -38, 22}, {-9, -15, 14}, {9, -15, 14}}, kGlass,
                      true));
    near.type = kMeshTreeOriented;
    const size_t hullNear = d.Add(near);
    for (ModelFace& f : body.faces) f.vertexLit = false;
    const size_t hullMid = d.Add(body);
    const size_t hullFar = d.Add(d.FarLine({0, -90, 0}, {0, 82, 0}, kFarGrey));
    ModelPart& hull = d.Part(kHullKind, {{d.Reach(12), hullNear}, {d.Reach(50), hullMid}, {0, hullFar}});
    hull.hardpoints = HullHardpoints(d, craft);
    Docking(d, hull.hardpoints, 14, 14, false);
    const int span = 34 + 4 * (variant % 3);
    for (int side : {-1, 1}) {
        ModelMesh pod = d.Section({{5, 2, 4}, {8, 20, 7}, {8, 75, 7}, {5, 90, 4}}, kBronze, true, {side * span, 0, -4});
        const size_t podMesh = d.Add(pod);
        ModelPart& engine = d.Part(kEngineKind, {{0, podMesh}}, kDestroyable);
        engine.group = 2;
        engine.groupCentre = d.P({0, 45, -4});
        engine.maxDepth = d.Reach(80);
        ModelMesh strut = d.Block({std::min(side * 22, side * (span - 7)), 25, -3},
                                  {std::max(side * 22, side * (span - 7)), 50, 1}, kSteel, true);
        Mark(strut, 0, 0, 1, {kScheme}, {Stripe(10, 22)});
        ModelPart& wing = d.Part(kHullKind, {{0, d.Add(strut)}});
        wing.group = 1;
        wing.groupCentre = d.P({0, 37, -1});
        wing.maxDepth = d.Reach(60);
    }
}

void Shuttle(Designer& d, const CraftTypeRow& craft) {
    ModelMesh body = d.Hull({{-28, -55, -20}, {28, -55, -20}, {-28, -60, 8}, {28, -60, 8}, {-16, -88, -10},
                             {16, -88, -10}, {-14, -82, 2}, {14, -82, 2}, {-30, 70, -22}, {30, 70, -22},
                             {-30, 70, 24}, {30, 70, 24}, {-28, -30, 24}, {28, -30, 24}},
                            kPale, true);
    ModelMesh near = body;
    // The antenna: a line face, two-sided and lit at its ends.
    const auto base = static_cast<uint8_t>(near.vertices.size());
    near.vertices.push_back(d.P({0, -10, 24}));
    near.vertices.push_back(d.P({0, -10, 50}));
    ModelFace antenna;
    antenna.corners = {base, uint8_t(base + 1)};
    antenna.width = static_cast<int16_t>(std::max(d.World(2), 2));
    antenna.colour = kHotGlow;
    antenna.twoSided = true;
    antenna.vertexLit = true;
    near.faces.push_back(antenna);
    near.type = kMeshTreeOriented;
    const size_t hullNear = d.Add(near);
    for (ModelFace& f : body.faces) f.vertexLit = false;
    const size_t hullMid = d.Add(body);
    ModelPart& hull = d.Part(kHullKind, {{d.Reach(14), hullNear}, {d.Reach(60), hullMid},
                                         {0, d.Add(d.FarLine({0, -88, 0}, {0, 70, 0}, kFarGrey))}});
    hull.hardpoints = HullHardpoints(d, craft);
    Docking(d, hull.hardpoints, 24, 22, false);
    for (int side : {-1, 1}) {
        ModelMesh wing = d.Hull({{side * 28, -10, -15}, {side * 28, 40, -15}, {side * 28, -10, -11}, {side * 28, 40, -11},
                                 {side * 80, 20, -45}, {side * 80, 45, -45}, {side * 78, 20, -41}, {side * 78, 45, -41}},
                                kSteel, true);
        Mark(wing, side, 0, 1, {kScheme}, {Stripe(8, 20)});
        ModelPart& part = d.Part(kHullKind, {{0, d.Add(wing)}});
        part.group = 1;
        part.groupCentre = d.P({0, 20, -25});
        part.maxDepth = d.Reach(100);
    }
    d.Part(kEngineKind, {{0, d.Add(d.Block({-20, 70, -15}, {20, 82, 15}, kGlow, true))}}).maxDepth = d.Reach(60);
}

void Freighter(Designer& d, const CraftTypeRow& craft, int variant) {
    const bool big = d.World(100) >= 1500;
    ModelMesh hull = d.Hull({{-25, -80, -18}, {25, -80, -18}, {-25, -80, 18}, {25, -80, 18}, {-16, -95, -10},
                             {16, -95, -10}, {-16, -95, 10}, {16, -95, 10}, {-25, 55, -20}, {25, 55, -20},
                             {-25, 55, 20}, {25, 55, 20}, {-20, 66, -15}, {20, 66, -15}, {-20, 66, 15}, {20, 66, 15}},
                            kSteel, true);
    ModelMesh far = d.Block({-25, -95, -20}, {25, 66, 20}, kSteel, false);
    const size_t hullNear = d.Add(hull);
    ModelPart& part = d.Part(kHullKind, {{d.Reach(30), hullNear}, {0, d.Add(far)}});
    part.hardpoints = HullHardpoints(d, craft);
    Docking(d, part.hardpoints, 20, 20, big);
    if (big) {
        part.hardpoints.push_back(d.Point(kHardpointHangarExit, 0, d.World(-30), 0));
        part.hardpoints.push_back(d.Point(kHardpointHangarDirection, 0, d.World(-60), d.World(20)));
    }
    Turrets(d, craft, 20);
    ModelMesh bridge = d.Block({-10, 38, 20}, {10, 58, 34}, kMetal, true);
    Join(bridge, d.Block({-8, 34, 26}, {8, 38, 32}, kGlass, true));
    bridge.type = kMeshTreeOriented;
    d.Part(kHullKind, {{0, d.Add(bridge)}}, kDestroyable).maxDepth = d.Reach(80);
    const int pods = big ? 4 : 2;
    for (int k = 0; k < pods; ++k) {
        const int side = k % 2 == 0 ? -1 : 1;
        const int y0 = pods == 2 ? -50 : (k < 2 ? -65 : -5);
        ModelMesh pod = d.Block({side > 0 ? 25 : -45, y0, -14}, {side > 0 ? 45 : -25, y0 + 55, 14},
                                (k + variant) % 2 == 0 ? kBronze : kRust, true);
        Mark(pod, side, 0, 0, {kScheme, kTrim}, {Stripe(4, 9), Slash(1)});
        ModelPart& cargo = d.Part(kHullKind, {{0, d.Add(pod)}}, kDestroyable);
        cargo.maxDepth = d.Reach(120);
    }
    d.Part(kEngineKind, {{0, d.Add(d.Block({-20, 66, -14}, {20, 90, 14}, kGlow, true))}}, kDestroyable).maxDepth =
        d.Reach(100);
    if (big) d.Part(kHangarKind, {{0, d.Add(d.Block({-15, -20, -30}, {15, 30, -20}, kRust, true))}}, kDestroyable);
}

void Cargo(Designer& d, const CraftTypeRow& craft, uint16_t type) {
    ModelMesh near;
    switch (type) {
        case 29:  // a drum
            near = d.Prism(8, 60, 0, 0, -90, 90, kBronze, true);
            break;
        case 35:  // a pod
            near = d.Prism(8, 40, 0, 0, -70, 70, kPale, true);
            Join(near, d.Hull({{0, -100, 0}, {-30, -70, -30}, {30, -70, -30}, {-30, -70, 30}, {30, -70, 30}}, kPale, true));
            near.type = kMeshTreeOriented;
            break;
        case 58:  // a vault
            near = d.Hull({{-60, -70, -40}, {60, -70, -40}, {-60, 70, -40}, {60, 70, -40}, {-45, -55, 55},
                           {45, -55, 55}, {-45, 55, 55}, {45, 55, 55}},
                          kRust, true);
            break;
        default:  // crates and bins
            near = d.Block({-60, -70, -50}, {60, 70, 50}, type == 30 ? kBronze : kSteel, true);
            break;
    }
    Mark(near, 0, 0, 1, {kScheme, kTrim}, {Stripe(3, 8), Slash(2)});
    const size_t mesh = d.Add(near);
    ModelPart& part = d.Part(kHullKind, {{d.Reach(40), mesh}, {0, d.Add(d.Block({-60, -90, -50}, {60, 90, 50}, kSteel, false))}});
    part.hardpoints = HullHardpoints(d, craft);
    Docking(d, part.hardpoints, 50, 50, false);
}

// A mast on the deck at (x, y) with a small dish on top, turning about the
// up axis from its foot: a sweeping part of `kind`.
void Mast(Designer& d, uint16_t kind, int x, int y, int height, uint8_t colour) {
    ModelMesh mast = d.Block({x - 1, y - 1, 0}, {x + 1, y + 1, height}, kSteel, true);
    Join(mast, d.Hull({{x - 5, y - 2, height}, {x + 5, y - 2, height}, {x - 4, y + 1, height + 4},
                       {x + 4, y + 1, height + 4}, {x, y + 3, height + 2}},
                      colour, true));
    mast.type = kMeshTreeOriented;
    ModelPart& part = d.Part(kind, {{0, d.Add(mast)}}, kDestroyable);
    ModelPivot pivot;
    pivot.point = d.P({x, y, 0});
    part.pivot = pivot;
    part.maxDepth = d.Reach(50);
}

// The smaller fittings of a capital ship: a fin, gun blisters under the
// hull, a sensor block on the nose, power cells aft and, but on a carrier,
// whose deck is kept clear, five masts that sweep about the up axis, each
// of its own kind; all but the fin can be shot away.
void Fittings(Designer& d, bool carrier) {
    d.Part(kFinKind, {{0, d.Add(d.Block({-1, 72, 0}, {1, 90, 16}, kSteel, true))}}).maxDepth = d.Reach(60);
    for (int side : {-1, 1}) {
        const int inner = side * 38;
        const int outer = side * 48;
        d.Part(kGunBlisterKind,
               {{0, d.Add(d.Block({std::min(inner, outer), -15, -31}, {std::max(inner, outer), -5, -25}, kBronze, true))}},
               kDestroyable)
            .maxDepth = d.Reach(60);
    }
    d.Part(kSensorKind, {{0, d.Add(d.Block({-5, -70, 0}, {5, -62, 5}, kPale, true))}}, kDestroyable).maxDepth =
        d.Reach(60);
    d.Part(kPowerKind, {{0, d.Add(d.Block({-45, 70, 0}, {-30, 82, 7}, kRust, true))}}, kDestroyable).maxDepth =
        d.Reach(60);
    if (carrier) return;
    Mast(d, kAerialKind, 35, 10, 10, kPale);
    Mast(d, kBeaconKind, -35, 10, 10, kSignal);
    Mast(d, kScannerKind, 35, -40, 8, kPale);
    Mast(d, kRelayKind, -35, -40, 8, kTrim);
    Mast(d, kTrackerKind, 0, -20, 12, kPale);
}

void Capital(Designer& d, const CraftTypeRow& craft, int variant, bool carrier) {
    // The hull is a slab with the deck at z = 0 and a raked nose.
    ModelMesh slab = d.Hull({{0, -95, -8}, {-25, -70, -20}, {25, -70, -20}, {-25, -72, 0}, {25, -72, 0},
                             {-55, -30, -25}, {55, -30, -25}, {-55, -30, 0}, {55, -30, 0}, {-55, 85, -25},
                             {55, 85, -25}, {-55, 85, 0}, {55, 85, 0}, {-40, 95, -18}, {40, 95, -18}, {-40, 95, -4},
                             {40, 95, -4}},
                            kMetal, true);
    Mark(slab, 0, 0, 1, {kScheme, kTrim, kScheme}, {Stripe(2, 4), Stripe(6, 7), Roundel(d.Reach(10))});
    ModelMesh near = slab;
    Join(near, d.Block({-12, 40, 0}, {12, 70, 25}, kSteel, true));
    Join(near, d.Block({-10, 36, 15}, {10, 40, 22}, kGlass, true));
    near.type = kMeshTreeOriented;
    const size_t hullNear = d.Add(near);
    ModelMesh mid = slab;
    mid.faces[FaceToward(mid, 0, 0, 1)].marking.reset();
    for (ModelFace& f : mid.faces) f.vertexLit = false;
    const size_t hullMid = d.Add(mid);
    const size_t hullFar = d.Add(d.Block({-55, -95, -25}, {55, 95, 0}, kMetal, false));
    // One class is built of armour plates (kind 22): a capital ship without
    // a hull part of kind 1.
    const bool plated = std::string(craft.modelName, strnlen(craft.modelName, sizeof craft.modelName)) == "SENTINEL";
    ModelPart& hull = d.Part(plated ? kPowerKind : kHullKind, {{d.Reach(8), hullNear}, {d.Reach(30), hullMid}, {0, hullFar}},
                             kHitFirst);
    hull.hardpoints = HullHardpoints(d, craft);
    Docking(d, hull.hardpoints, 25, 25, true);
    if (carrier) {
        hull.hardpoints.push_back(d.Point(kHardpointHangarExit, 0, d.World(-35), d.World(10)));
        hull.hardpoints.push_back(d.Point(kHardpointHangarDirection, 0, d.World(-50), d.World(60)));
    }
    Turrets(d, craft, 0);
    for (int side : {-1, 1}) {
        ModelPart& engine = d.Part(
            kEngineKind, {{0, d.Add(d.Prism(6, 9, side * 28, -12, 85, 100, kGlow, true))}}, kDestroyable);
        engine.group = 2;
        engine.groupCentre = d.P({0, 92, -12});
        engine.maxDepth = d.Reach(150);
    }
    for (int side : {-1, 1}) {
        ModelPart& shield = d.Part(
            kShieldKind,
            {{0, d.Add(d.Hull({{side * 8 - 4, 60, 25}, {side * 8 + 4, 60, 25}, {side * 8 - 4, 68, 25},
                               {side * 8 + 4, 68, 25}, {side * 8, 64, 31}},
                              kTrim, true))}},
            kDestroyable);
        shield.maxDepth = d.Reach(60);
    }
    // A sensor dish that sweeps about the up axis.
    ModelMesh dish = d.Block({-1, 48, 25}, {1, 50, 33}, kSteel, true);
    Join(dish, d.Hull({{-8, 46, 33}, {8, 46, 33}, {-6, 49, 38}, {6, 49, 38}, {0, 52, 36}}, kPale, true));
    dish.type = kMeshTreeOriented;
    ModelPart& sweep = d.Part(kSweepKind, {{0, d.Add(dish)}}, kDestroyable);
    ModelPivot pivot;
    pivot.point = d.P({0, 49, 25});
    sweep.pivot = pivot;
    sweep.maxDepth = d.Reach(50);
    if (craft.warheadKind[0] != 0)
        d.Part(kLauncherKind, {{0, d.Add(d.Block({-20, -60, -3}, {20, -50, 2}, kRust, true))}}, kDestroyable)
            .maxDepth = d.Reach(60);
    if (carrier)
        d.Part(kHangarKind, {{0, d.Add(d.Block({-20, -10, -35}, {20, 40, -25}, kRust, true))}}, kDestroyable);
    Fittings(d, carrier);
    (void)variant;
}

void Platform(Designer& d, const CraftTypeRow& craft, int variant) {
    // A disk in the x-y plane, the deck at z = 0.
    ModelMesh hub = Upright(d.Prism(8, 60, 0, 0, -24, 0, kMetal, true));
    Mark(hub, 0, 0, 1, {kScheme, kTrim}, {Stripe(2, 5), Slash(2)});
    ModelMesh near = hub;
    Join(near, d.Block({-15, -15, 0}, {15, 15, 35}, kSteel, true));
    near.type = kMeshTreeOriented;
    ModelPart& part = d.Part(kHullKind, {{d.Reach(20), d.Add(near)}, {0, d.Add(d.Block({-60, -60, -24}, {60, 60, 35}, kMetal, false))}},
                             kHitFirst);
    part.hardpoints = HullHardpoints(d, craft);
    Docking(d, part.hardpoints, 35, 24, true);
    part.hardpoints.push_back(d.Point(kHardpointHangarExit, 0, d.World(-30), 0));
    part.hardpoints.push_back(d.Point(kHardpointHangarDirection, 0, d.World(-60), 0));
    Turrets(d, craft, 0);
    const int arms = 2 + variant % 3;
    for (int k = 0; k < arms; ++k) {
        const int sx = k == 0 ? 1 : k == 1 ? -1 : 0;
        const int sy = k == 2 ? 1 : k == 3 ? -1 : 0;
        const D3 lo = {sx != 0 ? (sx > 0 ? 60 : -95) : -6, sy != 0 ? (sy > 0 ? 60 : -95) : -6, -10};
        const D3 hi = {sx != 0 ? (sx > 0 ? 95 : -60) : 6, sy != 0 ? (sy > 0 ? 95 : -60) : 6, -4};
        ModelPart& arm = d.Part(kHullKind, {{0, d.Add(d.Block(lo, hi, kBronze, true))}}, kDestroyable);
        arm.group = 2;
        arm.groupCentre = d.P({0, 0, -7});
        arm.maxDepth = d.Reach(120);
    }
    ModelMesh mast = d.Block({-2, -2, 35}, {2, 2, 55}, kSteel, true);
    Join(mast, d.Hull({{-12, -3, 55}, {12, -3, 55}, {-9, 2, 62}, {9, 2, 62}, {0, 5, 58}}, kPale, true));
    mast.type = kMeshTreeOriented;
    ModelPart& antenna = d.Part(kSweepKind, {{0, d.Add(mast)}}, kDestroyable);
    ModelPivot pivot;
    pivot.point = d.P({0, 0, 35});
    antenna.pivot = pivot;
    antenna.maxDepth = d.Reach(60);
    d.Part(kHangarKind, {{0, d.Add(d.Block({-20, -20, -24}, {20, 20, -12}, kRust, true))}}, kDestroyable);
}

// ------------------------------------------------------------------ other objects

void Buoy(Designer& d, uint16_t type) {
    ModelMesh body = d.Hull({{0, 0, 60}, {0, 0, -60}, {-45, 0, 0}, {45, 0, 0}, {0, -45, 0}, {0, 45, 0}},
                            type == 70 ? kBronze : kSteel, true);
    d.Part(kHullKind, {{d.Reach(40), d.Add(body)}, {0, d.Add(d.FarLine({0, 0, -60}, {0, 0, 60}, kFarGrey))}});
    ModelMesh mast;
    mast.type = kMeshLinesOriented;
    mast.vertices = {d.P({0, 0, 60}), d.P({0, 0, 100}), d.P({-20, 0, 90}), d.P({20, 0, 90})};
    mast.lines = {{static_cast<int16_t>(std::max(d.World(3), 2)), 0, 1, kAntenna},
                  {static_cast<int16_t>(std::max(d.World(2), 2)), 2, 3, kAntenna}};
    mast.backReferences = true;
    d.Part(kHullKind, {{0, d.Add(mast)}}).maxDepth = d.Reach(30);
    d.Part(kHullKind, {{0, d.Add(d.Block({-6, -6, 100}, {6, 6, 108}, kSignal, false))}}).maxDepth = d.Reach(80);
}

void Mine(Designer& d, uint16_t type) {
    ModelMesh core = d.Block({-30, -30, -30}, {30, 30, 30}, type == 77 ? kRust : kBronze, true);
    const int spike = 60 + 10 * (type - 75);
    const D3 tips[6] = {{spike, 0, 0}, {-spike, 0, 0}, {0, spike, 0}, {0, -spike, 0}, {0, 0, spike}, {0, 0, -spike}};
    ModelMesh near = core;
    for (const D3& t : tips) {
        std::vector<D3> points = {t};
        for (int a : {-1, 1})
            for (int b : {-1, 1}) {
                D3 p = {t[0] == 0 ? a * 10 : (t[0] > 0 ? 30 : -30), t[1] == 0 ? (t[0] == 0 ? b * 10 : a * 10) : (t[1] > 0 ? 30 : -30),
                        t[2] == 0 ? b * 10 : (t[2] > 0 ? 30 : -30)};
                points.push_back(p);
            }
        Join(near, d.Hull(points, kSignal, false));
    }
    near.type = kMeshTreeOriented;
    d.Part(kHullKind, {{d.Reach(30), d.Add(near)}, {0, d.Add(core)}});
}

void Satellite(Designer& d, uint16_t type) {
    ModelMesh body = d.Prism(6, 25, 0, 0, -40, 40, type == 80 ? kMetal : kPale, true);
    Join(body, d.Hull({{-15, -40, -15}, {15, -40, -15}, {-15, -40, 15}, {15, -40, 15}, {0, -70, 0}}, kSteel, true));
    body.type = kMeshTreeOriented;
    d.Part(kHullKind, {{d.Reach(30), d.Add(body)}, {0, d.Add(d.Block({-25, -40, -25}, {25, 40, 25}, kMetal, false))}},
           kDestroyable);
    for (int side : {-1, 1}) {
        const int x0 = side * 28;
        const int x1 = side * (type == 80 ? 100 : 90);
        d.Part(kHullKind, {{0, d.Add(d.Plate({{x0, -30}, {x1, -30}, {x1, 30}, {x0, 30}}, kPanelBlue))}}, kDestroyable)
            .maxDepth = d.Reach(150);
    }
}

void BeaconTower(Designer& d, uint16_t type) {
    const ModelMesh tower = Upright(d.Prism(6, 30, 0, 0, -80, 40, type == 83 ? kSteel : kRust, true));
    d.Part(kHullKind, {{d.Reach(30), d.Add(tower)}, {0, d.Add(d.FarLine({0, 0, -80}, {0, 0, 40}, kFarGrey))}});
    ModelMesh mast;
    mast.type = kMeshLinesOriented;
    mast.vertices = {d.P({0, 0, 40}), d.P({0, 0, 90})};
    mast.lines = {{static_cast<int16_t>(std::max(d.World(4), 2)), 0, 1, kAntenna}};
    d.Part(kHullKind, {{0, d.Add(mast)}}).maxDepth = d.Reach(40);
    d.Part(kHullKind, {{0, d.Add(d.Block({-8, -8, 90}, {8, 8, 100}, kSignal, false))}}).maxDepth = d.Reach(120);
}

void Rock(Designer& d, uint32_t seed, int points, uint8_t colour) {
    Lcg random{seed};
    std::vector<D3> near;
    for (int k = 0; k < points; ++k) {
        const auto azimuth = static_cast<Angle16>(random.Next(0, 0xFFFF));
        const auto elevation = static_cast<Angle16>(random.Next(-0x3800, 0x3800));
        const int r = random.Next(65, 100);
        const int flat = Turn(r, Cosine(elevation));
        near.push_back({Turn(flat, Cosine(azimuth)), Turn(flat, Sine(azimuth)), Turn(r, Sine(elevation))});
    }
    std::vector<D3> far(near.begin(), near.begin() + std::min<long>(10, long(near.size())));
    far.push_back({0, 0, 80});
    far.push_back({0, 0, -80});
    d.Part(kHullKind, {{d.Reach(25), d.Add(d.Hull(near, colour, true))}, {0, d.Add(d.Hull(far, colour, false))}});
}

// The training gates: a square frame flown through along the model's
// forward axis. Far away only the frame (kind 1) is drawn; the current and
// the next gate show their ring of four bars (kind 5, shot away for points)
// and the obstacles of the level, which turn about the gate's axis: a bar
// across the lower half (kind 2) and a spinner in the upper half (kind 17),
// which the course makes destroyable, posts at the sides (kind 18) and a
// cross in the middle (kind 19). The size words chain the gates: the frame's height (E6, word
// 6) and depth (E8, word 8), the distance from the chain's point to the
// gate (L, word 24) and, for the corner gate 99, the extra turn of the
// chain (W, word 20): gate 98 leads straight on, gate 99 turns the chain
// toward its up axis.
void Gate(Designer& d, uint16_t type) {
    const bool corner = type == 99;
    d.model.trainingLength = corner ? d.S(25) : d.S(1);
    d.model.dockingWord = corner ? d.S(150) : 0;
    const uint8_t colour = corner ? kTrim : kScheme;
    const std::array<std::array<D3, 2>, 4> bars = {{
        {{{-50, -3, 44}, {50, 3, 50}}},
        {{{-50, -3, -50}, {50, 3, -44}}},
        {{{-50, -3, -44}, {-44, 3, 44}}},
        {{{44, -3, -44}, {50, 3, 44}}},
    }};
    ModelMesh frame = d.Block(bars[0][0], bars[0][1], colour, false);
    for (size_t k = 1; k < bars.size(); ++k) Join(frame, d.Block(bars[k][0], bars[k][1], colour, false));
    frame.type = kMeshTreeOriented;
    d.Part(kHullKind, {{0, d.Add(frame)}});
    for (const auto& bar : bars)
        d.Part(kGateRingKind, {{0, d.Add(d.Block(bar[0], bar[1], colour, true))}}, kDestroyable | kHitFirst);
    d.Part(kFinKind, {{0, d.Add(d.Block({-40, -2, -24}, {40, 2, -18}, kRust, true))}});
    d.Part(kObstacleKind, {{0, d.Add(d.Block({-8, -2, 18}, {8, 2, 34}, kBronze, true))}});
    d.Part(kGatePostKind, {{0, d.Add(d.Block({-38, -2, -40}, {-32, 2, 40}, kSteel, true))}}, kDestroyable);
    d.Part(kGatePostKind, {{0, d.Add(d.Block({32, -2, -40}, {38, 2, 40}, kSteel, true))}}, kDestroyable);
    ModelMesh cross = d.Block({-14, -2, -2}, {14, 2, 2}, kSignal, true);
    Join(cross, d.Block({-2, -2, -14}, {2, 2, 14}, kSignal, true));
    d.Part(kGateCrossKind, {{0, d.Add(cross)}}, kDestroyable);
}

void ModelWarhead(Designer& d) {
    ModelMesh body = d.Prism(6, 12, 0, 0, -70, 80, kMetal, true);
    Join(body, d.Hull({{0, -100, 0}, {-10, -70, -6}, {10, -70, -6}, {-10, -70, 6}, {10, -70, 6}, {0, -70, 12},
                       {0, -70, -12}},
                      kTrim, true));
    for (int side : {-1, 1}) Join(body, d.Block({side > 0 ? 10 : -40, 55, -2}, {side > 0 ? 40 : -10, 80, 2}, kSteel, true));
    body.type = kMeshTreeOriented;
    d.Part(kHullKind, {{d.Reach(20), d.Add(body)}, {0, d.Add(d.FarLine({0, -100, 0}, {0, 80, 0}, kWarheadTrail))}});
}

// The model; `preview`: the previews' copy (DemoPreviewModel).
Model Designed(uint16_t objectType, bool large, bool preview) {
    const ObjectTypeRow* row = GetBaseObjectType(objectType);
    if (row == nullptr || (row->useByte & UseModelBank) == 0 || (row->flags & TypePolygonModel) == 0)
        throw std::invalid_argument("object type " + std::to_string(objectType) + " has no model");
    const CraftTypeRow* craft = row->craftType == NotCraft ? nullptr : GetBaseCraftType(row->craftType);
    // The largest craft are large-scale shapes, and so are the training
    // gates, whose surfaces the course marks as a large-scale object's.
    const bool gate = objectType == 98 || objectType == 99;
    const int8_t shift =
        gate || (craft != nullptr && row->radius >= 6000 && row->radius % 4 == 0 && objectType != 54) ? 2 : 0;
    Designer d(row->radius, shift, large);
    const int variant = objectType % 7;
    if (craft != nullptr) {
        switch (row->slotClass) {
            case 0:
                Fighter(d, *craft, variant, false);
                break;
            case 1:
                if (objectType == 17) {
                    Fighter(d, *craft, variant, true);  // its fin carries the side's markings
                } else {
                    Heavy(d, *craft, variant);
                }
                break;
            case 2:
                Shuttle(d, *craft);
                break;
            case 4:
                Capital(d, *craft, variant, objectType == 45);
                break;
            case 5:
                Platform(d, *craft, variant);
                break;
            default:
                if (craft->maxSpeed == 0 && row->radius < 500) {
                    Cargo(d, *craft, objectType);
                } else {
                    Freighter(d, *craft, variant);
                }
                break;
        }
    } else if (objectType == 70 || objectType == 71) {
        Buoy(d, objectType);
    } else if (objectType >= 75 && objectType <= 77) {
        Mine(d, objectType);
    } else if (objectType == 80 || objectType == 81) {
        Satellite(d, objectType);
    } else if (objectType == 83 || objectType == 84) {
        BeaconTower(d, objectType);
    } else if (objectType == 86) {
        Rock(d, 86, 16, kRust);
    } else if (objectType == 98 || objectType == 99) {
        Gate(d, objectType);
    } else if (objectType >= 100 && objectType <= 105) {
        Rock(d, 1000u + objectType, 14 + 2 * (objectType - 100), (objectType % 2) != 0 ? kBronze : kRust);
    } else if (objectType == 150) {
        ModelWarhead(d);
    } else {
        Rock(d, objectType, 12, kSteel);
    }
    // Roots: far away the parts keep their list order, nearer they are
    // ordered by their boxes.
    d.model.rootThresholds = {d.Reach(120), 0};
    if (preview && shift == 0) d.model.scaleShift = 2;
    return d.model;
}

}  // namespace

Model DemoModel(uint16_t objectType, bool large) { return Designed(objectType, large, false); }

Model DemoPreviewModel(uint16_t objectType) { return Designed(objectType, false, true); }

}  // namespace tools
