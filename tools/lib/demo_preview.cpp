/*
 * Builds the craft preview's demo resources: recorded paths for MATRIX.PQD and SHIP models for
 * SPECIES.PQD and the craft files. TrainingPath and CombatPath each produce kPathFrames frames
 * with a fixed camera and moving objects, and MtrxBytes turns them into MTRX resources.
 * DemoShipModel turns a demo model entry into SHIP bytes. DemoWritePreview writes the same two
 * containers under both the install and the CD root.
 */
#include "tools/lib/demo_preview.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/lib/demo_blueprint.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/mtrx.h"

namespace tools {

namespace {

constexpr uint16_t kGateType = 98;
// Every path has this many frames, and both paths divide by it, so the gate advance and the combat
// phase each complete one cycle per path.
constexpr int16_t kPathFrames = 64;
constexpr uint16_t kLevel = 0x4000;  // pitch of level flight

// The demo craft models of the ship texts: Lance, Needle and Maul.
uint16_t ShipObjectType(int ship) {
    switch (ship) {
        case 1: return 4;
        case 2: return 2;
        case 6: return 17;
        // Any other ship throws here, so DemoAddShipModels adds nothing for it, even though
        // ShipModelName would fall back to "MAUL".
        default: throw std::runtime_error("no demo model for ship " + std::to_string(ship));
    }
}

const char* ShipModelName(int ship) {
    switch (ship) {
        case 1: return "LANCE";
        case 2: return "NEEDLE";
        default: return "MAUL";
    }
}

int16_t Round16(double v) { return static_cast<int16_t>(std::lround(v)); }

// The camera at (0, -2500, 0) looking along +y; the gates come at it
// 1,000 units apart, a little off the line, and pass it.
std::vector<MtrxFrame> TrainingPath() {
    std::vector<MtrxFrame> frames;
    for (int f = 0; f < kPathFrames; ++f) {
        MtrxFrame frame;
        frame.camera = {0, -2500, 0};
        frame.angles = {0, 0, static_cast<int16_t>(kLevel)};
        frame.positions = {{0, -2500, 0}};
        for (int g = 0; g < 4; ++g) {
            // The four gates sit 1000 apart on a 4000 cycle that moves 62.5 units closer each
            // frame. For gate 0, f = 0 gives (0 + 4000) % 4000 = 0, so y = -2000, and f = 32 gives
            // 2000, so y = 0. The modulo keeps y in -2000..1999, so a gate that reaches the near
            // end reappears at the far end.
            const int y = -2000 + ((g * 1000 + (kPathFrames - f) * 4000 / kPathFrames) % 4000);
            // Each gate's sideways and vertical offsets depend only on g, not on f, so a gate
            // keeps its line while it moves: x stays within ±150 and z within ±100.
            const int16_t x = Round16(150.0 * std::sin((g + 1) * 1.7));
            const int16_t z = Round16(100.0 * std::cos((g + 1) * 2.3));
            frame.objects.push_back(LevelObject(0, x, static_cast<int16_t>(y), z));
        }
        frames.push_back(frame);
    }
    return frames;
}

// `count` craft on a ring in front of the camera, each on its own circle
// phase, flying along the ring.
std::vector<MtrxFrame> CombatPath(int count) {
    std::vector<MtrxFrame> frames;
    for (int f = 0; f < kPathFrames; ++f) {
        MtrxFrame frame;
        frame.camera = {0, -3000, 0};
        frame.angles = {0, 0, static_cast<int16_t>(kLevel)};
        frame.positions = {{0, -3000, 0}};
        for (int k = 0; k < count; ++k) {
            // The phase is the frame's fraction of a lap plus k/count, so the craft are evenly
            // spaced and each completes one lap in 64 frames.
            const double t = 2.0 * M_PI * (f / double(kPathFrames) + k / double(count));
            // Each craft flies its own concentric circle (700, 850, 1000, 1150), so they never
            // share a track.
            const double radius = 700.0 + 150.0 * k;
            const int16_t x = Round16(radius * std::cos(t));
            const int16_t y = Round16(600.0 + radius * std::sin(t));
            const int16_t z = Round16(120.0 * std::sin(2.0 * t + k));
            // Along the ring: the direction (-sin t, cos t), heading atan2(dx, dy).
            const double heading = std::atan2(-std::sin(t), std::cos(t));
            // Maps radians to a 16-bit word in which a full turn is 65536. For example, t = π/2
            // gives atan2(-1, 0) = -π/2, which is -16384, masked to 49152.
            const auto word = static_cast<uint16_t>(std::lround(heading / (2.0 * M_PI) * 65536.0) & 0xFFFF);
            frame.objects.push_back(LevelObject(word, x, y, z));
        }
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace

std::vector<uint8_t> DemoShipModel(uint16_t objectType) {
    const std::vector<uint8_t> entry = DemoPreviewModelEntry(objectType);
    // The entry's first two bytes are dropped before the rest goes to ShipBytes.
    return ShipBytes(std::vector<uint8_t>(entry.begin() + 2, entry.end()));
}

PqdContainer DemoMatrixContainer() {
    PqdContainer c;
    PqdAdd(c, "MTRX", "trnfly1", MtrxBytes(TrainingPath()));
    // Both cmbtfly1 and cmbtfly2 get two craft; cmbtfly3 and cmbtfly4 get three and four.
    for (int n = 1; n <= 4; ++n) PqdAdd(c, "MTRX", "cmbtfly" + std::to_string(n), MtrxBytes(CombatPath(n == 1 ? 2 : n)));
    return c;
}

PqdContainer DemoSpeciesContainer() {
    PqdContainer c;
    PqdAdd(c, "SHIP", "OBSTRT", DemoShipModel(kGateType));
    DemoAddSpeciesModels(c, 1);
    return c;
}

void DemoAddShipModels(PqdContainer& container, int ship) {
    PqdAdd(container, "SHIP", ShipModelName(ship), DemoShipModel(ShipObjectType(ship)));
}

Pltt DemoPreviewRamps(const int (&tints)[4][3]) {
    Pltt p;
    p.first = 64;
    // Fills entries 64..127 ramp by ramp, the order DemoPreviewShade indexes them in. Shade i is
    // tint × (i + 1) / 16, so a tint of 255 gives 15 at shade 0 and 255 at shade 15.
    for (const auto& t : tints)
        for (int i = 0; i < 16; ++i)
            p.colours.push_back(PlttColour{static_cast<uint8_t>(t[0] * (i + 1) / 16),
                                           static_cast<uint8_t>(t[1] * (i + 1) / 16),
                                           static_cast<uint8_t>(t[2] * (i + 1) / 16)});
    return p;
}

void DemoWritePreview(DemoTree& tree) {
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWritePqd(tree, root / "RESOURCE" / "MATRIX.PQD", DemoMatrixContainer(), PqdForm::Directory,
                     "the craft preview's paths");
        DemoWritePqd(tree, root / "RESOURCE" / "SPECIES.PQD", DemoSpeciesContainer(), PqdForm::Directory,
                     "the preview models of the course gate and catalogue set 1");
    }
}

}  // namespace tools
