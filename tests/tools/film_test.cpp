// The FILM writer: the stored layout of the header, a block and its
// records, record sizes that agree with what the library's loader asks of
// each opcode, and the films it refuses to write.
#include "tools/lib/film.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "lib/present/xfilm.h"

namespace {

TEST(Film, HeaderBlocksAndRecordsAreStoredLittleEndian) {
    tools::Film f;
    f.length = 0x0203;
    f.blocks.push_back({"DELT", "ball", tools::kFilmKindActor,
                        tools::FilmStream().Frame(1).Position(-2, 3).Fill(1, 2, 3, 4, 5).End().Bytes()});
    const std::vector<uint8_t> expected = {
        4, 0, 3, 2, 1, 0,                                      // version, length, one block
        'D', 'E', 'L', 'T', 'b', 'a', 'l', 'l', 0, 0, 0, 0,    // type, name
        0, 0, 0, 0, 3, 0, 0, 0, 31, 0,                         // (not read), kind 3, (not read), 31 bytes
        6, 0, 3, 0, 1, 0,                                      // frame 1
        12, 0, 4, 0, 0xFE, 0xFF, 3, 0, 0, 0, 0, 0,             // position -2, 3, 0, 0
        9, 0, 16, 0, 1, 2, 3, 4, 5,                            // fill: five bytes
        4, 0, 2, 0,                                            // end
    };
    EXPECT_EQ(tools::FilmBytes(f), expected);
}

TEST(Film, RecordSizesAreWhatTheLoaderAsksOfTheirKind) {
    for (uint16_t opcode = 2; opcode <= 28; ++opcode) {
        int16_t needed = 4;
        for (uint16_t kind = 2; kind <= 5; ++kind) needed = std::max(needed, XFilmRecordBytes(kind, opcode));
        EXPECT_EQ(tools::FilmRecordSize(opcode), needed) << "opcode " << opcode;
        // Written at that size whatever arguments are given.
        EXPECT_EQ(tools::FilmStream().Command(opcode, {1, 2, 3, 4, 5, 6, 7, 8, 9}).Bytes().size(),
                  tools::FilmRecordSize(opcode))
            << "opcode " << opcode;
    }
}

TEST(Film, BadBlocksAreNotWritten) {
    for (const tools::FilmBlock& b : {tools::FilmBlock{"DEL", "x", 3, {}}, tools::FilmBlock{"DELT", "ninechars", 3, {}},
                                      tools::FilmBlock{"DELT", "x", 3, std::vector<uint8_t>(32768)}}) {
        tools::Film f;
        f.blocks.push_back(b);
        EXPECT_THROW(tools::FilmBytes(f), std::invalid_argument) << b.type << " " << b.name;
    }
}

TEST(Film, SoundPlaceholdersAreNeverEmptyAndDependOnTheName) {
    EXPECT_EQ(tools::SoundPlaceholderBytes("a", 0).size(), 1u);
    EXPECT_EQ(tools::SoundPlaceholderBytes("chime", 64), tools::SoundPlaceholderBytes("chime", 64));
    EXPECT_NE(tools::SoundPlaceholderBytes("chime", 64), tools::SoundPlaceholderBytes("theme", 64));
}

}  // namespace
