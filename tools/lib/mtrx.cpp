/*
 * Serializes the craft preview resources as little-endian 16-bit words. MtrxBytes flattens the
 * frames into a body and hands it to MtrxHeadBytes, which puts the frame, position and object
 * counts in front. ShipBytes puts a shape handle behind its length. LevelObject builds an object's
 * forward, side and up rows from a heading.
 */
#include "tools/lib/mtrx.h"

#include <cmath>
#include <stdexcept>


namespace tools {

namespace {

void Put16(std::vector<uint8_t>& out, int32_t v) {
    // Low byte first; only the low 16 bits of v survive, so -2 is written as FE FF.
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

std::vector<uint8_t> MtrxHeadBytes(int16_t frames, int16_t positions, int16_t objects, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    Put16(out, frames);
    Put16(out, positions);
    Put16(out, objects);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> MtrxBytes(const std::vector<MtrxFrame>& frames) {
    // The counts come from the first frame; with no frames the result is three zero words and no
    // body.
    const size_t p = frames.empty() ? 0 : frames[0].positions.size();
    const size_t m = frames.empty() ? 0 : frames[0].objects.size();
    std::vector<uint8_t> body;
    // Each frame is 6 + 3P + 12M words: the camera, the angles, three words per position, then
    // nine matrix words and three position words per object.
    for (const MtrxFrame& f : frames) {
        if (f.positions.size() != p || f.objects.size() != m) throw std::logic_error("MTRX frames of different sizes");
        for (int16_t v : f.camera) Put16(body, v);
        for (int16_t v : f.angles) Put16(body, v);
        for (const auto& t : f.positions)
            for (int16_t v : t) Put16(body, v);
        for (const MtrxObject& o : f.objects) {
            for (int16_t v : o.matrix) Put16(body, v);
            for (int16_t v : o.position) Put16(body, v);
        }
    }
    return MtrxHeadBytes(static_cast<int16_t>(frames.size()), static_cast<int16_t>(p), static_cast<int16_t>(m), body);
}

std::vector<uint8_t> ShipBytes(const std::vector<uint8_t>& shapeHandle) {
    if (shapeHandle.size() > 0xFFFF) throw std::logic_error("SHIP data over 65535 bytes");
    std::vector<uint8_t> out;
    Put16(out, static_cast<int32_t>(shapeHandle.size()));
    out.insert(out.end(), shapeHandle.begin(), shapeHandle.end());
    return out;
}

MtrxObject LevelObject(uint16_t heading, int16_t x, int16_t y, int16_t z) {
    // A heading maps the full 16-bit circle onto 2π: 16384 gives π/2, so forward becomes (32767,
    // 0, 0) and side (0, -32767, 0); heading 0 points forward along +y.
    const double a = heading * 2.0 * M_PI / 65536.0;
    const auto unit = [](double v) { return static_cast<int16_t>(std::lround(v * 32767.0)); };
    MtrxObject o;
    const int16_t forward[3] = {unit(std::sin(a)), unit(std::cos(a)), 0};
    const int16_t side[3] = {unit(std::cos(a)), unit(-std::sin(a)), 0};
    const int16_t up[3] = {0, 0, 32767};
    for (int j = 0; j < 3; ++j) {
        o.matrix[j] = forward[j];
        o.matrix[3 + j] = side[j];
        o.matrix[6 + j] = up[j];
    }
    o.position[0] = x;
    o.position[1] = y;
    o.position[2] = z;
    return o;
}

}  // namespace tools
