/*
 * Encodes INPT trees in the layout described in inpt.h. InptEncode writes the two header words,
 * then runs EncodeLevel on each tree at depth 1. EncodeLevel writes a level's count and each
 * entry's name, record (from InptRecordBytes) and text, then recurses into the entry's children at
 * depth + 1, so output is depth-first. The first error stops encoding and leaves out partly
 * written. InptBytes turns an error into an exception. The class-data helpers all start with
 * has-values word 1.
 */
#include "tools/lib/inpt.h"

#include <initializer_list>
#include <stdexcept>

#include "tools/lib/lebytes.h"

namespace tools {

namespace {

bool EncodeLevel(const std::vector<InptEntry>& level, int depth, std::vector<uint8_t>& out, std::string& error) {
    if (level.size() > 0xFFFF) {
        error = "more than 65535 entries in a level";
        return false;
    }
    // Tested only when the level has entries, so an empty child list deeper down is still written
    // as its 0 count word.
    if (!level.empty() && depth > INPT_MAX_DEPTH) {
        error = "entries nested deeper than 32 levels";
        return false;
    }
    PutU16(out, uint16_t(level.size()));
    for (const InptEntry& e : level) {
        if (e.name.size() > 8) {
            error = "name \"" + e.name + "\" is longer than 8 characters";
            return false;
        }
        // The text plus its terminator must fit in INPT_TEXT_MAX: 255 characters give 256 and
        // pass, while 256 characters fail.
        if (e.text.size() + 1 > INPT_TEXT_MAX || e.text.find('\0') != std::string::npos) {
            error = "entry \"" + e.name + "\": a text over 255 characters or holding a 0 byte";
            return false;
        }
        std::vector<uint8_t> record;
        if (!InptRecordBytes(e.record, record, error)) {
            // The right side is built before the assignment, so the record's own message survives
            // with the entry's name in front.
            error = "entry \"" + e.name + "\": " + error;
            return false;
        }
        // The buffer starts zero-filled, so short names are NUL-padded and an 8-character name has
        // no terminator.
        char name[8] = {};
        for (size_t i = 0; i < e.name.size(); ++i) name[i] = e.name[i];
        PutBytes(out, name, 8);
        PutU16(out, uint16_t(record.size()));
        PutBytes(out, record.data(), record.size());
        if (e.text.empty()) {
            PutU16(out, 0);
        } else {
            // The length counts the terminating 0, which c_str supplies.
            PutU16(out, uint16_t(e.text.size() + 1));
            PutBytes(out, e.text.c_str(), e.text.size() + 1);
        }
        if (!EncodeLevel(e.children, depth + 1, out, error)) return false;
    }
    return true;
}

// Writes has-values word 1 and then each word; an empty list gives just the 2-byte word.
std::vector<uint8_t> HasValues(std::initializer_list<int16_t> words) {
    std::vector<uint8_t> out;
    PutU16(out, 1);
    for (int16_t w : words) PutU16(out, uint16_t(w));
    return out;
}

}  // namespace

uint32_t InptTag(const std::string& tag) {
    uint32_t value = 0;
    // The first letter goes in the high byte and missing letters become 0; PutU32 then stores the
    // low byte first, so "BUTN" is written N, T, U, B.
    for (size_t i = 0; i < 4; ++i) value = value << 8 | (i < tag.size() ? uint8_t(tag[i]) : 0);
    return value;
}

bool InptRecordBytes(const InptRecord& r, std::vector<uint8_t>& out, std::string& error) {
    if (r.tag.size() != 4) {
        error = "class tag \"" + r.tag + "\" is not four characters";
        return false;
    }
    out.clear();
    PutU32(out, InptTag(r.tag));
    // The rect goes top, left, bottom, right, which is not the order the struct declares its
    // fields.
    for (int16_t v : {r.top, r.left, r.bottom, r.right, r.priority}) PutU16(out, uint16_t(v));
    PutU16(out, r.layout);
    PutU16(out, r.state);
    PutU16(out, uint16_t(r.id));
    PutU8(out, r.mode);
    PutU16(out, uint16_t(r.actionFlag));
    PutU16(out, uint16_t(r.actionCode));
    PutBytes(out, r.classData.data(), r.classData.size());
    // The header is 4 + 5×2 + 2 + 2 + 2 + 1 + 2 + 2 = 25 bytes. Any negative length keeps the
    // natural size; otherwise resize cuts or pads. With 6 bytes of class data the natural size is
    // 31, a length of 28 drops 3 bytes, and 40 adds 9 zeros.
    const size_t length = r.length < 0 ? out.size() : size_t(r.length);
    if (length > INPT_RECORD_MAX) {
        error = "record of " + std::to_string(length) + " bytes, more than 256";
        return false;
    }
    out.resize(length, 0);
    return true;
}

bool InptEncode(const std::vector<InptTree>& trees, std::vector<uint8_t>& out, std::string& error) {
    if (trees.size() > 0xFFFF) {
        error = "more than 65535 trees";
        return false;
    }
    out.clear();
    // The first word is not interpreted and is written as 0.
    PutU16(out, 0);
    PutU16(out, uint16_t(trees.size()));
    for (const InptTree& tree : trees)
        if (!EncodeLevel(tree, 1, out, error)) return false;
    return true;
}

std::vector<uint8_t> InptBytes(const std::vector<InptTree>& trees) {
    std::vector<uint8_t> out;
    std::string error;
    if (!InptEncode(trees, out, error)) throw std::runtime_error("INPT: " + error);
    return out;
}

std::vector<uint8_t> InptSliderData(int16_t minimum, int16_t maximum, uint8_t heldFrames, uint8_t pageStep) {
    // The slider data is 1, minimum, maximum, an unread 0 word, then two bytes: 10 bytes in all.
    std::vector<uint8_t> out = HasValues({minimum, maximum, 0});
    PutU8(out, heldFrames);
    PutU8(out, pageStep);
    return out;
}

std::vector<uint8_t> InptStringData(uint8_t filter) {
    std::vector<uint8_t> out = HasValues({});
    PutU8(out, filter);
    return out;
}

std::vector<uint8_t> InptColourData(int16_t colour) { return HasValues({colour}); }

std::vector<uint8_t> InptCheckData(int16_t colour, int16_t checked) { return HasValues({colour, checked}); }

}  // namespace tools
