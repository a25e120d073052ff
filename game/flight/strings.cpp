/*
 * Keeps a table of texts indexed by slot. The texts come either from a bound STRINGS.DAT image or
 * from a small built-in list that answers before any image is bound. An image starts with
 * little-endian u32 offsets ended by a 0, followed by the texts. BindStringsFile checks every
 * offset once and keeps them in one global table that points at the caller's buffer.
 * RebaseStringsFile repoints that table after the buffer moves, and SetStringsFileTexts builds and
 * binds an image of its own from given strings.
 */
#include "game/flight/strings.h"
#include "lib/platform/lebytes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Slots 10..18 before STRINGS.DAT is bound.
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

// A file of the capacity holds at most this many entries and its 0.
constexpr uint16_t kMostEntries = kStringsFileCapacity / 4 - 1;

struct BoundTable {
    const uint8_t* base = nullptr;  // null: the built-in texts answer
    uint16_t count = 0;
    std::array<uint32_t, kMostEntries> offsets{};  // 0: no text
};
BoundTable bound;

// The image SetStringsFileTexts made.
std::vector<uint8_t> ownImage;

}  // namespace

uint16_t ReadStringsTable(const uint8_t* image, int32_t bytes, uint32_t* offsets, uint16_t capacity) {
    if (image == nullptr || bytes < 4) return 0;
    uint16_t count = 0;
    while (int64_t{count} * 4 + 4 <= bytes && count < capacity && LeU32(image + size_t{count} * 4) != 0) ++count;
    // Texts lie behind the table and its terminating 0, inside the image.
    const int64_t tableEnd = int64_t{count} * 4 + 4;
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t offset = LeU32(image + size_t{i} * 4);
        // An offset that points into the table or past the image becomes 0, and lookups answer it
        // with an empty text. With 20 bytes and words 12, 16, 0, the table ends at 12 and both
        // offsets stay.
        offsets[i] = offset >= tableEnd && offset < static_cast<uint32_t>(bytes) ? offset : 0;
    }
    return count;
}

uint16_t BindStringsFile(uint8_t* buffer, int32_t bytes, int32_t capacity) {
    // Cleared first, so a null buffer or a zero capacity leaves the built-in texts answering.
    bound = BoundTable{};
    if (buffer == nullptr || capacity <= 0) return 0;
    bytes = std::clamp(bytes, 0, capacity);
    // Ends the last text inside the buffer even when the file has no final 0: with 100 bytes read
    // into a capacity of 100, byte 99 becomes 0.
    buffer[std::min(bytes, capacity - 1)] = 0;
    bound.count = ReadStringsTable(buffer, bytes, bound.offsets.data(), kMostEntries);
    bound.base = buffer;
    return bound.count;
}

// Only the base moves and the offsets checked at binding still apply, so the buffer must hold the
// same bytes.
void RebaseStringsFile(const uint8_t* buffer) { bound.base = buffer; }

void ResetStringsFile() {
    bound = BoundTable{};
    ownImage.clear();
}

uint16_t StringsFileCount() { return bound.count; }

const char* StringsFileText(uint16_t slot) {
    // Once an image is bound it answers every slot, including those the built-in list covers.
    if (bound.base != nullptr) {
        if (slot >= bound.count || bound.offsets[slot] == 0) return "";
        return reinterpret_cast<const char*>(bound.base + bound.offsets[slot]);
    }
    if (slot >= kFatalTextSlot && slot < kFatalTextSlot + kBuiltInCount) return kBuiltInTexts[slot - kFatalTextSlot];
    return "";
}

void StringsFileTexts(uint16_t first, uint16_t count, const char** texts) {
    // `texts` needs room for `count` pointers, and slot numbers wrap past 65535.
    for (uint16_t i = 0; i < count; ++i) texts[i] = StringsFileText(static_cast<uint16_t>(first + i));
}

void SetStringsFileTexts(const std::vector<std::string>& texts) {
    ResetStringsFile();
    if (texts.empty()) return;
    // The table takes n + 1 words, the last staying 0. For "A" and "BC" the offsets are 12 and 14,
    // and the image is 17 bytes.
    std::vector<uint8_t> image((texts.size() + 1) * 4, 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        const uint32_t offset = static_cast<uint32_t>(image.size());
        // Written little-endian, to match the LeU32 reads in ReadStringsTable.
        for (int k = 0; k < 4; ++k) image[i * 4 + size_t(k)] = static_cast<uint8_t>(offset >> (8 * k));
        image.insert(image.end(), texts[i].begin(), texts[i].end());
        image.push_back(0);
    }
    // Kept in ownImage because the bound table points into it; texts beyond kMostEntries are not
    // bound.
    ownImage = std::move(image);
    BindStringsFile(ownImage.data(), static_cast<int32_t>(ownImage.size()), static_cast<int32_t>(ownImage.size()));
}
