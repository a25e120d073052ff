// The flight's sound store on banks made by our writers: the music store and
// its cache slots, the effect banks, the mission voice bank, and the limits
// where a bank holds more than the store takes or less than it says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/pilotscore.h"
#include "game/sim/mission.h"
#include "game/sound/gamesnd.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xmemhdl.h"
#include "tests/flight/flightstart_fixture.h"
#include "pc/kalix/kxseq.h"
#include "tools/lib/musicseg.h"
#include "tools/lib/pqd.h"
#include "tools/lib/qen.h"

namespace {

// Entry k's data: `size` bytes of k + 1, k + 2, ...
std::vector<uint8_t> EntryData(size_t k, uint32_t size) {
    std::vector<uint8_t> data(size);
    for (uint32_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(k + 1 + i);
    return data;
}

// A bank of entries of these sizes named "E0", "E1", ... (or `names`).
std::vector<uint8_t> Bank(const std::vector<uint32_t>& sizes, const std::vector<std::string>& names = {}) {
    tools::PqdContainer c;
    for (size_t k = 0; k < sizes.size(); ++k)
        tools::PqdAdd(c, "DATA", k < names.size() ? names[k] : "E" + std::to_string(k), EntryData(k, sizes[k]));
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::PqdEncode(c, tools::PqdForm::Directory, bytes, error)) << error;
    return bytes;
}

class SoundStoreTest : public FlightStartTest {
public:
    // The store reads the strings and the sound banks, not the models.
    void WriteDemoData() override {
        demo_cache::Write("flight-sound", tree, [](tools::DemoTree& t) {
            tools::DemoWriteStrings(t);
            tools::DemoWriteFlightSound(t);
        });
    }

    void SetUp() override {
        FlightStartTest::SetUp();
        Start(kFlightMode320);
        cache.assign(32768, 0);
        FlightGlobals.buffers.musicStore = cache.data();
        Run([&] { freeAtStart = XMemHdlTotalFree(); });
    }

    int32_t TotalFree() {
        int32_t free = 0;
        Run([&] { free = XMemHdlTotalFree(); });
        return free;
    }

    int16_t LoadStore(const std::vector<uint8_t>& bank) {
        WriteDataFile("RESOURCE/ADLIB.PQD", bank);
        int16_t stored = -1;
        EXPECT_EQ(RunToEnd([&] { stored = LoadMusicStore("RESOURCE\\ADLIB.PQD"); }), 7);
        return stored;
    }

    void LoadBanks() {
        EXPECT_EQ(RunToEnd([] { LoadFlightSoundBanks("RESOURCE\\SFXBLAST.PQD"); }), 7);
    }

    // The first `bytes` bytes of a slot's data (handles are rounded up),
    // fewer when the slot holds less, none for an empty slot.
    std::vector<uint8_t> SlotData(int32_t slot, size_t bytes) {
        std::vector<uint8_t> data;
        Run([&] {
            int32_t size = 0;
            const uint8_t* at = XMemHdlPeek(SoundSlotHandle(slot), &size);
            if (at != nullptr) data.assign(at, at + std::min<size_t>(bytes, size_t(size)));
        });
        return data;
    }

    std::vector<uint8_t> cache;
    int32_t freeAtStart = 0;
};

TEST_F(SoundStoreTest, TheStoreFindsSegmentsByNameAndCachesThemInTwoSlots) {
    ASSERT_EQ(LoadStore(Bank({100, 200, 300}, {"TRO-IN", "tro-01", "Wait-in"})), 3);
    EXPECT_EQ(MusicStoreCount, 3);
    EXPECT_EQ(FindMusicResource("tro-in"), 500);
    EXPECT_EQ(FindMusicResource("tro-01"), 501);
    EXPECT_EQ(FindMusicResource("wait-in"), 502);
    for (const char* none : {"TRO-IN", "tro-0", "tro-011", "", "klt-01"}) {
        EXPECT_EQ(FindMusicResource(none), 0) << none;
    }
    EXPECT_EQ(ReleaseMusicResource(500), 1);

    // Three segments in turn: slot 0, slot 1, then slot 0 again (the slot
    // not filled last); asking again for a cached one changes nothing.
    Run([] {
        CacheMusicResource(0);
        CacheMusicResource(1);
        CacheMusicResource(1);
        CacheMusicResource(2);
    });
    EXPECT_EQ(GetMusicCacheData(2), cache.data());
    EXPECT_EQ(GetMusicCacheData(1), cache.data() + 8192);
    EXPECT_EQ(GetMusicCacheData(0), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(cache.begin(), cache.begin() + 300), EntryData(2, 300));
    EXPECT_EQ(std::vector<uint8_t>(cache.begin() + 8192, cache.begin() + 8392), EntryData(1, 200));
    // Beyond the store: nothing.
    Run([] { CacheMusicResource(3); });
    EXPECT_EQ(GetMusicCacheData(3), nullptr);
    EXPECT_EQ(GetMusicCacheData(-1), nullptr);

    Run([] { FreeMusicStore(); });
    EXPECT_EQ(MusicStoreCount, 0);
    EXPECT_EQ(FindMusicResource("tro-in"), 0);
    EXPECT_EQ(TotalFree(), freeAtStart);
}

// A slot keeps what an earlier, longer segment left behind a shorter one.
// A damaged segment cut short, cached over its whole version, would read
// on into that version's rest and play as if whole: the engine is told
// the segment's own size, so it finds the cut and refuses the segment.
TEST_F(SoundStoreTest, ACutSegmentIsNeverReadWithTheRestOfAnEarlierOne) {
    const std::vector<uint8_t> whole = tools::ComposeMusicSegment("klt-01");
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);
    tools::PqdContainer c;
    tools::PqdAdd(c, "KXSQ", "klt-01", whole);
    tools::PqdAdd(c, "KXSQ", "klt-02", tools::ComposeMusicSegment("klt-02"));
    tools::PqdAdd(c, "KXSQ", "klt-cut", cut);
    std::vector<uint8_t> bank;
    std::string error;
    ASSERT_TRUE(tools::PqdEncode(c, tools::PqdForm::Directory, bank, error)) << error;
    ASSERT_EQ(LoadStore(bank), 3);

    SoundMode = SOUND_MODE_FLIGHT;
    const uint8_t* data = nullptr;
    intptr_t size = 0, wholeSize = 0;
    Run([&] {
        GetSoundData(500);
        wholeSize = GetSoundDataSize(500);
        GetSoundData(501);
        data = reinterpret_cast<const uint8_t*>(GetSoundData(502));
        size = GetSoundDataSize(502);
    });
    EXPECT_EQ(wholeSize, intptr_t(whole.size()));
    ASSERT_EQ(data, cache.data()) << "the cut segment takes slot 0, where the whole one was";
    EXPECT_EQ(size, intptr_t(cut.size()));
    EXPECT_EQ(GetSoundDataSize(503), 0);

    pc::KxSequence parsed;
    ASSERT_TRUE(pc::kxSeqParse(whole.data(), whole.size(), parsed, error)) << error;
    EXPECT_FALSE(pc::kxSeqParse(data, size_t(size), parsed, error)) << "the cut segment is refused";
    EXPECT_TRUE(pc::kxSeqParse(data, size_t(kMusicCacheSlotSize), parsed, error))
        << "read on to the slot's end, the rest of the whole segment would mend it";
}

TEST_F(SoundStoreTest, TheStoreStopsAtItsLimitsAndFailsOnDataPastTheEnd) {
    struct Row {
        const char* what;
        std::vector<uint32_t> sizes;
        size_t cutTail;  // bytes cut off the file's end
        int16_t stored;
        std::vector<const char*> found;  // names at 500, 501, ...
    };
    std::vector<uint32_t> many(151, 10);
    const std::vector<Row> rows = {
        {"151 entries: the first 150", many, 0, 150, {"e0", "e1"}},
        {"over 8,192 bytes and empty entries skipped by their whole size", {8192, 8193, 70000, 0, 5}, 0, 2, {"e0", "e4"}},
        {"the last entry's data cut short", {10, 20, 30}, 1, 0, {}},
        {"the last entry's header cut short", {10, 20, 30}, 40, 0, {}},
        {"no entries", {}, 0, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bank = Bank(row.sizes);
        bank.resize(bank.size() - row.cutTail);
        FlightGlobals.buffers.musicStore = cache.data();
        EXPECT_EQ(LoadStore(bank), row.stored);
        EXPECT_EQ(MusicStoreCount, row.stored);
        for (size_t i = 0; i < row.found.size(); ++i) {
            EXPECT_EQ(FindMusicResource(row.found[i]), 500 + intptr_t(i));
        }
        if (row.stored == 0) {
            EXPECT_EQ(FlightGlobals.buffers.musicStore, nullptr) << "no cache after a failed load";
            EXPECT_EQ(TotalFree(), freeAtStart) << "nothing stays stored";
        }
        if (row.stored == 150) {
            EXPECT_EQ(FindMusicResource("e150"), 0);
        }
        Run([] { FreeMusicStore(); });
        EXPECT_EQ(TotalFree(), freeAtStart);
    }
    // Without a cache buffer nothing is read.
    FlightGlobals.buffers.musicStore = nullptr;
    EXPECT_EQ(LoadStore(Bank({10})), 0);
}

TEST_F(SoundStoreTest, EffectBanksFillTheirSlotsUpToTheirLimits) {
    std::vector<uint32_t> blast(104);
    for (size_t k = 0; k < blast.size(); ++k) blast[k] = 16 + static_cast<uint32_t>(k);
    WriteDataFile("RESOURCE/SFXBLAST.PQD", Bank(blast));
    WriteDataFile("RESOURCE/SFXDOE.PQD", Bank({7, 8, 9}));

    LoadBanks();
    EXPECT_EQ(FlightSoundBanksLoaded, 1);
    for (int32_t s : {0, 3, 109, 127}) {
        EXPECT_EQ(SoundSlotHandle(s), 0) << s;
    }
    // Entry k in slot 4 + k, without its header, up to slot 106; the 104th
    // entry is not taken. SFXDOE's first two in 107 and 108.
    for (int32_t s = 4; s <= 106; ++s) {
        ASSERT_EQ(SlotData(s, 16 + uint32_t(s - 4)), EntryData(size_t(s - 4), 16 + uint32_t(s - 4))) << s;
    }
    EXPECT_EQ(SlotData(107, 7), EntryData(0, 7));
    EXPECT_EQ(SlotData(108, 8), EntryData(1, 8));
    EXPECT_EQ(SoundSlotHandle(128), 0);
    EXPECT_EQ(SoundSlotHandle(-1), 0);

    // Speech off: effects only. Loading again first empties every slot.
    FlightSpeechOn = 0;
    LoadBanks();
    EXPECT_NE(SoundSlotHandle(50), 0);
    EXPECT_EQ(SoundSlotHandle(51), 0);
    EXPECT_EQ(SoundSlotHandle(106), 0);
    EXPECT_NE(SoundSlotHandle(107), 0);

    // Every slot given back, whatever the switches say now.
    FlightEffectsOn = 0;
    Run([] { FreeSoundSlots(); });
    EXPECT_EQ(FlightSoundBanksLoaded, 0);
    EXPECT_EQ(TotalFree(), freeAtStart);
}

TEST_F(SoundStoreTest, ACutBankEndsAtTheEntryThatIsNotWhole) {
    std::vector<uint8_t> bank = Bank(std::vector<uint32_t>(20, 100));
    bank.resize(bank.size() - 10 * 116 - 50);  // entry 9 cut in its data
    WriteDataFile("RESOURCE/SFXBLAST.PQD", bank);
    WriteDataFile("RESOURCE/SFXDOE.PQD", Bank({7, 8}));
    LoadBanks();
    EXPECT_EQ(FlightSoundBanksLoaded, 1);
    for (int32_t s = 4; s <= 12; ++s) {
        EXPECT_EQ(SlotData(s, 100), EntryData(size_t(s - 4), 100)) << s;
    }
    for (int32_t s = 13; s <= 106; ++s) {
        EXPECT_EQ(SoundSlotHandle(s), 0) << s;
    }
    EXPECT_NE(SoundSlotHandle(107), 0);

    // A first bank too short for its first record loads nothing; no first
    // bank at all: nothing, not even the second.
    WriteDataFile("RESOURCE/SFXBLAST.PQD", {1, 2, 3});
    LoadBanks();
    for (int32_t s = 4; s <= 106; ++s) {
        EXPECT_EQ(SoundSlotHandle(s), 0) << s;
    }
    std::filesystem::remove(tree.install / "RESOURCE" / "SFXBLAST.PQD");
    LoadBanks();
    EXPECT_EQ(FlightSoundBanksLoaded, 0);
    EXPECT_EQ(SoundSlotHandle(107), 0);
    Run([] { FreeSoundSlots(); });
    EXPECT_EQ(TotalFree(), freeAtStart);
}

TEST_F(SoundStoreTest, VoiceBankNamesFollowTheFlightKindAndThePlace) {
    struct Row {
        uint8_t kind, group, mission;
        const char* name;  // null: no bank
    };
    const Row rows[] = {
        {FlightKindCampaign, 0, 0, "1M1"},  {FlightKindCampaign, 9, 9, "10M10"}, {FlightKindCampaign, 18, 18, "19M19"},
        {FlightKindCampaign, 19, 0, nullptr}, {FlightKindCampaign, 0, 19, nullptr}, {1, 0, 2, "FM3"},
        {1, 6, 0, "MM1"},                   {1, 7, 0, nullptr},                  {1, 2, 19, nullptr},
        {5, 12, 0, "1M1"},                  {5, 30, 4, "19M5"},                  {5, 11, 0, nullptr},
        {5, 31, 0, nullptr},
    };
    for (const Row& row : rows) {
        FlightKind = row.kind;
        CampaignPlace = {row.group, row.mission};
        char name[8];
        const bool named = MissionVoiceBankName(name);
        SCOPED_TRACE(std::to_string(row.kind) + " " + std::to_string(row.group) + " " + std::to_string(row.mission));
        EXPECT_EQ(named, row.name != nullptr);
        if (row.name != nullptr) {
            EXPECT_STREQ(name, row.name);
        }
    }
}

TEST_F(SoundStoreTest, TheVoiceBankGivesEachMessageAndGoalTextItsClip) {
    // Messages 0, 1 and 3, goal texts 1 and 2: entries 0..4 go to slots
    // 109, 110, 112, 126 and 127.
    Mission = MissionTablesRecord{};
    Mission.loadedMessages = 4;
    tools::QenSetText(Mission.messages[0].text, "zero");
    tools::QenSetText(Mission.messages[1].text, "one");
    tools::QenSetText(Mission.messages[3].text, "three");
    tools::QenSetText(Mission.header.goalText[1], "second");
    tools::QenSetText(Mission.header.goalText[2], "bonus");
    FlightKind = FlightKindCampaign;
    CampaignPlace = {0, 0};
    const std::vector<uint8_t> bank = Bank({11, 12, 13, 14, 15, 16});
    PutHostFile(tree.d / "QENDEMO" / "VOICE" / "1M1" / "1M1.PQD", std::string(bank.begin(), bank.end()));

    SoundSlots[111] = 0;
    EXPECT_EQ(RunToEnd([] { LoadMissionVoiceBank(); }), 7);
    EXPECT_EQ(SlotData(109, 11), EntryData(0, 11));
    EXPECT_EQ(SlotData(110, 12), EntryData(1, 12));
    EXPECT_EQ(SoundSlotHandle(111), 0);
    EXPECT_EQ(SlotData(112, 13), EntryData(2, 13));
    EXPECT_EQ(SoundSlotHandle(125), 0);
    EXPECT_EQ(SlotData(126, 14), EntryData(3, 14));
    EXPECT_EQ(SlotData(127, 15), EntryData(4, 15));

    // From another CD drive letter; a name outside the rule, the training
    // course and speech off each leave slots 109..127 empty.
    const auto empty = [&] {
        for (int32_t s = 109; s <= 127; ++s)
            if (SoundSlotHandle(s) != 0) return false;
        return true;
    };
    CampaignPlace = {19, 0};
    EXPECT_EQ(RunToEnd([] { LoadMissionVoiceBank(); }), 7);
    EXPECT_TRUE(empty());
    CampaignPlace = {0, 0};
    FlightCdDrive = 'c';  // C:\QENDEMO\VOICE\... does not exist
    EXPECT_EQ(RunToEnd([] { LoadMissionVoiceBank(); }), 7);
    EXPECT_TRUE(empty());
    FlightCdDrive = 'd';
    for (int setting = 0; setting < 2; ++setting) {
        EXPECT_EQ(RunToEnd([] { LoadMissionVoiceBank(); }), 7);
        EXPECT_FALSE(empty());
        TrainingFlight = setting == 0 ? 1 : 0;
        FlightSpeechOn = setting == 0 ? 1 : 0;
        EXPECT_EQ(RunToEnd([] { LoadMissionVoiceBank(); }), 7);
        EXPECT_TRUE(empty());
        TrainingFlight = 0;
        FlightSpeechOn = 1;
    }
    // A bank cut in its third entry keeps the first two.
    PutHostFile(tree.d / "QENDEMO" / "VOICE" / "1M1" / "1M1.PQD", std::string(bank.begin(), bank.end() - 103));
    EXPECT_EQ(RunToEnd([] { LoadMissionVoiceBank(); }), 7);
    EXPECT_NE(SoundSlotHandle(110), 0);
    EXPECT_EQ(SoundSlotHandle(112), 0);
    EXPECT_EQ(SoundSlotHandle(126), 0);
    Run([] { FreeSoundSlots(); });
    EXPECT_EQ(TotalFree(), freeAtStart);
}

}  // namespace
