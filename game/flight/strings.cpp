#include "game/flight/strings.h"

#include <utility>

namespace {

// Slots 10..18 before STRINGS.DAT is loaded.
const char* const kBuiltInTexts[] = {
    "Error! Not Enough Memory!\n",
    "Error! The following file is missing or inaccessible: ",
    "Initializing Combat Sequence...",
    "Charging Weapons Systems...",
    "Powering Up Sensor Arrays...",
    "Aligning Targeting HUD...",
    "Configuring Combat Multiview Display...",
    "Disk Error! Is CD-ROM Inserted?",
    "Press 'R' to Retry, 'F' to Fail",
};
constexpr uint16_t kBuiltInCount = sizeof(kBuiltInTexts) / sizeof(kBuiltInTexts[0]);

std::vector<std::string> loadedTexts;

}  // namespace

const char* StringsFileText(uint16_t slot) {
    if (!loadedTexts.empty()) return slot < loadedTexts.size() ? loadedTexts[slot].c_str() : "";
    if (slot >= kFatalTextSlot && slot < kFatalTextSlot + kBuiltInCount) return kBuiltInTexts[slot - kFatalTextSlot];
    return "";
}

void SetStringsFileTexts(std::vector<std::string> texts) { loadedTexts = std::move(texts); }
