// INPT resources: trees of input nodes, written by the data tools.
//
// Layout (little-endian):
//   0       2      a word not interpreted (written 0)
//   2       2      tree count
//   4       ...    the trees, each a node level
// A node level is a u16 entry count and the entries; an entry is an
// 8-character name (NUL-padded), a u16 record length and the record, a u16
// text length and the text with its terminating 0 (length 0 for an empty
// text), then the node level of its children (at least its count word).
// The record: class tag as a u32 of the tag's value with its first letter
// in the high byte (so "BUTN" is stored N, T, U, B), the rect as top, left,
// bottom, right, priority, layout word, state word, id (16 bits each), the
// input mode (one byte), the action flag and the action code (16 bits
// each), then the class data from offset 25. Class data starts with a
// has-values word; the reader takes the values only when it is nonzero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr size_t INPT_RECORD_HEADER = 25;
constexpr size_t INPT_RECORD_MAX = 256;
constexpr size_t INPT_TEXT_MAX = 256;  // with the terminator
constexpr int INPT_MAX_DEPTH = 32;

struct InptRecord {
    std::string tag = "INPT";  // four letters
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t priority = 0;
    uint16_t layout = 0;
    uint16_t state = 0x022B;
    int16_t id = 0;
    uint8_t mode = 2;
    int16_t actionFlag = 0;
    int16_t actionCode = 0;
    std::vector<uint8_t> classData;  // from offset 25
    // Bytes written: -1 for 25 + the class data; fewer cut the record,
    // more pad it with zeros.
    int length = -1;
};

struct InptEntry {
    std::string name;  // at most 8 characters
    InptRecord record;
    std::string text;  // an empty text is written with length 0
    std::vector<InptEntry> children;
};

// The top level of a tree.
using InptTree = std::vector<InptEntry>;

// The tag's value, first letter in the high byte ("BUTN": 0x4255544E).
uint32_t InptTag(const std::string& tag);
// One record's bytes; false with a message for a tag that is not four
// characters or a length outside 0 to 256.
bool InptRecordBytes(const InptRecord& record, std::vector<uint8_t>& out, std::string& error);

// The resource's bytes; false with a message for a bad record, a name over
// 8 characters, a text over 255 characters or holding a 0 byte, more than
// 65535 trees or entries in a level, or entries nested deeper than 32
// levels (the programs refuse each of them).
bool InptEncode(const std::vector<InptTree>& trees, std::vector<uint8_t>& out, std::string& error);
// The same, throwing std::runtime_error (for trees made in code).
std::vector<uint8_t> InptBytes(const std::vector<InptTree>& trees);

// Class data of the widget classes: the has-values word 1 and the values.
// SLDR: minimum, maximum, a word not read, held frames, page step.
std::vector<uint8_t> InptSliderData(int16_t minimum, int16_t maximum, uint8_t heldFrames, uint8_t pageStep);
// STRG: the filter mode.
std::vector<uint8_t> InptStringData(uint8_t filter);
// TEXT and FRAM: the colour.
std::vector<uint8_t> InptColourData(int16_t colour);
// CHCK: the colour and the check state.
std::vector<uint8_t> InptCheckData(int16_t colour, int16_t checked);

}  // namespace tools
