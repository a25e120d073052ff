// Writers of the craft preview's resources: MTRX paths (a camera and craft
// moving along stored places) and SHIP models (shape data as a model bank
// handle holds it, behind its 16-bit length).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct MtrxObject {
    int16_t matrix[9] = {};  // forward, side and up rows, Unit15
    int16_t position[3] = {};
};

struct MtrxFrame {
    std::array<int16_t, 3> camera{};
    std::array<int16_t, 3> angles{};  // heading, roll, pitch
    std::vector<std::array<int16_t, 3>> positions;
    std::vector<MtrxObject> objects;
};

// F, P, M and the frames; P and M from the first frame (every frame must
// have as many).
std::vector<uint8_t> MtrxBytes(const std::vector<MtrxFrame>& frames);
// F, P and M as given, then `body` (for refusals in tests).
std::vector<uint8_t> MtrxHeadBytes(int16_t frames, int16_t positions, int16_t objects, const std::vector<uint8_t>& body);
// The 16-bit length, then the shape's handle contents (a bank entry without
// its first word).
std::vector<uint8_t> ShipBytes(const std::vector<uint8_t>& shapeHandle);

// An object flying level with heading `heading` (Angle16) at a place.
MtrxObject LevelObject(uint16_t heading, int16_t x, int16_t y, int16_t z);

}  // namespace tools
