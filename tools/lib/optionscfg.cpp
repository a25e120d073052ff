/*
 * Writes options.cfg as the fourteen option values in order, then the brightness step byte, 15
 * bytes in all. The default file takes the flight's own default settings.
 */
#include "tools/lib/optionscfg.h"

#include "game/flight/options.h"

namespace tools {

// The file layout must follow the flight's option count; the build fails if the two ever differ.
static_assert(kOptionsCfgValues == kOptionCount);

std::vector<uint8_t> OptionsCfgFile(const std::array<uint8_t, kOptionsCfgValues>& values, uint8_t brightnessStep) {
    std::vector<uint8_t> bytes(values.begin(), values.end());
    bytes.push_back(brightnessStep);
    return bytes;
}

std::vector<uint8_t> DefaultOptionsCfgFile() {
    return OptionsCfgFile(kDefaultOptionSettings.values, kDefaultOptionSettings.brightnessStep);
}

}  // namespace tools
