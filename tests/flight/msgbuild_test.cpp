// The message builders and the object names, over the repository's strings
// manifest: what each builder shows, that the parameters it fills are the
// ones the manifest records for its message, and every message of the
// manifest composed with the parameters its signature names.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/flight/messages.h"
#include "game/flight/msgbuild.h"
#include "game/flight/strings.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "tests/flight/messages_fixture.h"
#include "tools/lib/strings.h"

namespace {

std::vector<tools::StringsManifestEntry> ManifestEntries() {
    // A parse failure is reported through EXPECT_TRUE, and whatever entries were parsed are still
    // returned.
    std::vector<tools::StringsManifestEntry> entries;
    std::string error;
    EXPECT_TRUE(tools::ParseStringsManifest(tools::StringsManifestText(), entries, error)) << error;
    return entries;
}

// A mission of three groups and the craft the rows use:
//   group 0 "Red", 3 craft of IFF 0 (slots 3, 4: numbers 0 and 1)
//   group 1 "Gold", 1 craft of IFF 1 (slot 6)
//   group 2 with no name, 2 craft of IFF 2 (slot 7, number 1)
// Craft type 4 is named "Display" and "SHORT"; object type 5 is craft type 4.
class MessageBuilderTest : public MessageLineTest {
public:
    void SetUp() override {
        MessageLineTest::SetUp();
        entries = ManifestEntries();
        Mission.loadedGroups = 3;
        Mission.header.groupCount = 3;
        // Every group gets waypoint 0 at x = 10000, so the arrival distances below are measured to
        // that point.
        auto group = [](uint16_t g, const char* name, int8_t count, uint8_t iff) {
            FlightGroup& fg = Mission.groups[g];
            // The empty name of group 2 leaves the name blank, which gives the double space in its
            // event text.
            std::strncpy(fg.name, name, sizeof(fg.name));
            fg.craftCount = count;
            fg.iff = iff;
            fg.waypointSet[0] = 1;
            fg.waypointX[0] = 10000;  // 2,560,000 world units from the origin
        };
        group(0, "Red", 3, 0);
        group(1, "Gold", 1, 1);
        group(2, "", 2, 2);
        CraftType[4].displayName = "Display";
        std::strcpy(CraftType[4].shortName, "SHORT");
        ObjectType[5].craftType = 4;
        auto craft = [](uint16_t slot, uint8_t g, uint8_t number, uint8_t iff) {
            ObjectTable[slot].objectType = 5;
            ObjectTable[slot].flightGroup = g;
            ObjectTable[slot].iff = iff;
            CraftStates[slot].craftType = 4;
            CraftStates[slot].numberInGroup = number;
            // Every craft's leader is 3. The mothership row in ArrivalDistances relies on that
            // when it gives one craft the leader 0xFF instead.
            CraftStates[slot].leader = 3;
        };
        craft(3, 0, 0, 0);
        craft(4, 0, 1, 0);
        craft(6, 1, 0, 1);
        craft(7, 2, 1, 2);
        PlayerRefs.slotIndex = 0;
        // The player's slot holds an object at the origin, which the arrival distances are
        // measured from.
        ObjectTable[0].objectType = 5;
    }

    // Whether the parameters now filled are what the manifest's signature
    // of message n asks for: a name or a word for each "text", a number (no
    // name) for each "number".
    std::string SignatureProblem(uint16_t n) {
        // Message n's manifest entry lies at kMessageSlot + n.
        const tools::StringsManifestEntry& e = entries[kMessageSlot + n];
        for (size_t i = 0; i < e.params.size(); ++i) {
            const uint16_t w = MessageParams[i];
            const std::string at = "parameter " + std::to_string(i) + " of message " + std::to_string(n);
            const bool name = (w & kMessageNameParam) != 0;
            // A number parameter must not carry the name flag.
            if (e.params[i] == "number" && name) return at + ": a name where a number belongs";
            if (e.params[i] != "text") continue;
            // A name for a text parameter must be the name set at the same index i.
            if (name && w != kMessageNameParam + i) return at + ": not the name set for it";
            // A word for a text parameter must be a message number whose text starts with a byte
            // of 8 or more, meaning it has no class byte.
            if (!name && (w >= kMessageCount || uint8_t(entries[kMessageSlot + w].text[0]) < 8))
                return at + ": not a word to insert";
        }
        // An empty string means every parameter matched its signature.
        return "";
    }

    std::vector<tools::StringsManifestEntry> entries;
};

TEST_F(MessageBuilderTest, WhatEachBuilderShows) {
    struct Row {
        const char* what;
        std::function<void()> call;
        uint16_t message;
        std::string text;
        uint16_t side;
    };
    const std::vector<Row> rows = {
        {"event about a craft in a group", [] { ReportCraftEvent(4, nullptr, 98); }, 95, "\x02" "Display Red 2 destroyed", 0},
        {"event about a craft alone, its state given", [] { ReportCraftEvent(6, &CraftStates[6], 101); }, 96,
         "\x02" "Display Gold captured", 1},
        {"event in a group without a name", [] { ReportCraftEvent(7, nullptr, 99); }, 95, "\x02" "Display  2 disabled", 2},
        {"note: short designation, side kept", [] { ReportCraftNote(3, nullptr, 124); }, 120,
         "\x01" "3SHORT Red 1: leaving on its route", 5},
        {"note about a craft alone", [] { ReportCraftNote(6, nullptr, 127); }, 121, "\x01" "3SHORT Gold: pursuing a target", 5},
        {"reply of a craft in a group", [] { ReportCraftOrGroup(4, nullptr, 113, 0); }, 110,
         "\x01" "1SHORT Red 2 covering you", 5},
        {"reply of a craft alone", [] { ReportCraftOrGroup(6, nullptr, 112, 0); }, 111, "\x01" "1SHORT Gold going home", 5},
        {"reply of a whole group", [] { ReportCraftOrGroup(3, nullptr, 198, 1); }, 205,
         "\x01" "1Red group on the way to you", 5},
        {"arrival of one friendly craft", [] { AnnounceFlightGroup(1, 4); }, 182,
         "\x01" "0Display Gold arriving, 63 km", 5},
        {"arrival of friendly craft", [] {
             Mission.groups[1].craftCount = 3;
             AnnounceFlightGroup(1, 4);
         }, 183, "\x01" "03 Displays of Gold arriving, 63 km", 5},
        {"arrival of one craft of another side", [] {
             Mission.groups[0].craftCount = 1;
             AnnounceFlightGroup(0, 4);
         }, 45, "\x02" "1 Display arriving, 63 km", 0},
        {"arrival of craft of another side", [] { AnnounceFlightGroup(2, 4); }, 46, "\x02" "2 Displays arriving, 63 km", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The queue and the parameters are cleared for every row so the checks read only what this
        // builder wrote.
        ClearMessageQueue();
        MessageParams.fill(0);
        // The side index is preset to 5 so a builder that leaves it alone can be told apart from
        // one that sets it.
        MessageSideIndex = 5;
        Run(r.call);
        EXPECT_EQ(MessageQueue[0].number, r.message);
        EXPECT_EQ(std::string(MessageQueue[0].text), r.text);
        EXPECT_EQ(MessageSideIndex, r.side);
        // Each builder must also fill the parameters its message's manifest signature asks for.
        EXPECT_EQ(SignatureProblem(r.message), "");
    }
    // No report about what is not a craft.
    ClearMessageQueue();
    Run([] {
        // None of these calls queues a message: slot 40 is free, 500 and 120 have no craft in
        // them, and group 9 is beyond the 3 groups loaded.
        ReportCraftEvent(40, nullptr, 98);
        ReportCraftNote(500, nullptr, 98);
        ReportCraftOrGroup(120, nullptr, 98, 1);
        AnnounceFlightGroup(9, 4);
    });
    EXPECT_EQ(MessageQueue[0].number, kNoMessage);
}

TEST_F(MessageBuilderTest, ArrivalDistances) {
    struct Row {
        const char* what;
        std::function<void()> place;
        uint16_t shown;
    };
    const std::vector<Row> rows = {
        {"to waypoint 0", [] {}, 63},
        {"the player beside it: at least 1", [] { ObjectTable[0].position = {2560000, 0, 0}; }, 1},
        {"y of a waypoint is stored negated", [] {
             Mission.groups[1].waypointX[0] = 0;
             Mission.groups[1].waypointY[0] = 5000;
             // Waypoint y 5000 lies at -1,280,000, so the player at +1,280,000 is 2,560,000 away,
             // the same 63 as the first row.
             ObjectTable[0].position = {0, 1280000, 0};
         }, 63},
        {"through a mothership: its leading craft, not the first in slot order", [] {
             Mission.groups[1].arrivesByMothership = 1;
             ObjectTable[2] = ObjectTable[6];
             CraftStates[2] = CraftStates[6];
             ObjectTable[2].position = {0, 0, 0};
             // Slot 2 comes first in slot order and sits beside the player. Slot 6, marked with
             // leader 0xFF, is twice as far as the waypoint and shows 126, so the leading craft is
             // the one used.
             CraftStates[6].leader = 0xFF;
             ObjectTable[6].position = {0, 0, 5120000};
         }, 126},
        {"through a mothership without a leading craft: the waypoint", [] {
             // With no craft marked 0xFF, the distance is taken to the waypoint.
             Mission.groups[1].arrivesByMothership = 1;
         }, 63},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // SetUp runs for every row because the rows change groups and slots that the next row must
        // not inherit.
        SetUp();
        r.place();
        ClearMessageQueue();
        Run([] { AnnounceFlightGroup(1, 4); });
        EXPECT_EQ(MessageQueue[0].number, 182);
        EXPECT_EQ(MessageParams[2], r.shown);
    }
}

TEST_F(MessageBuilderTest, EveryMessageWithTheParametersItsSignatureNames) {
    for (uint16_t n = 0; n < kMessageCount; ++n) {
        const tools::StringsManifestEntry& e = entries[kMessageSlot + n];
        SCOPED_TRACE("message " + std::to_string(n) + " " + e.text);
        std::string want;  // the composed text, built from the signature
        size_t p = 0;
        for (size_t i = 0; i < e.text.size(); ++i) {
            const char c = e.text[i];
            // Each '*' in the text is given the name "<p>" so the expected text shows which
            // parameter landed where.
            if (c == '*') {
                const std::string name = "<" + std::to_string(p) + ">";
                SetMessageName(static_cast<uint16_t>(p), name.c_str());
                want += name;
                ++p;
            } else if (c == '&') {
                // The byte after '&' is the field width. The number 7 is right-aligned in it,
                // preceded by width - 1 spaces.
                const int digits = e.text[++i];
                MessageParams[p++] = 7;
                want += std::string(size_t(digits - 1), ' ') + "7";
            } else {
                want += c;
            }
        }
        ASSERT_EQ(p, e.params.size());
        // A composed message is cut to 69 characters, so the expected text is cut the same way.
        if (want.size() > 69) want.resize(69);
        char out[kMessageTextSize];
        ComposeMessage(n, out);
        EXPECT_EQ(std::string(out), want);
        const uint8_t first = uint8_t(e.text[0]);
        // Every message starts either with a plain byte of 8 or more or with a class byte from 1
        // to 7.
        EXPECT_TRUE(first >= 8 || (first >= 1 && first <= 7));
    }
    // The data holds shown messages without a class byte, and no message the
    // line has to cut (tests/front/demotextfit_test.cpp measures their width;
    // the cut itself is in messages_test.cpp).
    int plain = 0;
    // Messages 0 and 170 are the ones checked to start with a plain byte.
    for (uint16_t n : {0, 170}) plain += uint8_t(entries[kMessageSlot + n].text[0]) >= 8 ? 1 : 0;
    EXPECT_EQ(plain, 2);
    for (uint16_t n = 0; n < kMessageCount; ++n)
        EXPECT_LE(entries[kMessageSlot + n].text.size(), 69u) << "message " << n;
}

TEST_F(MessageBuilderTest, ObjectNames) {
    struct Row {
        const char* what;
        std::function<void()> setup;
        uint16_t id;
        uint8_t longForm;
        std::string want;
    };
    // The names are read from the strings file so the rows match whatever text the data holds.
    const std::string platform = StringsFileText(kObjectTypeNameSlot + 2);  // object type 72
    const std::string warhead = StringsFileText(kWarheadTypeNameSlot + 6);   // object type 149
    const std::vector<Row> rows = {
        {"craft, long form, in a group of three", [] {}, 4, 1, "Display Red 2"},
        {"craft, short form", [] {}, 3, 0, "SHORT Red 1"},
        {"craft alone", [] {}, 6, 1, "Display Gold"},
        {"craft of a group without a name", [] {}, 7, 0, "SHORT 2"},
        {"static object with its group", [] {
             StaticObjects[5].objectType = 72;
             StaticObjects[5].flightGroup = 1;
         }, 0x3805, 0, platform + " Gold"},
        {"static object of a type without a name", [] {
             StaticObjects[5].objectType = 90;
             StaticObjects[5].flightGroup = 9;
         }, 0x3805, 0, ""},
        {"a slot with a status: its type name", [] {
             ObjectTable[50].objectType = 149;
             ObjectTable[50].status = 1;
         }, 50, 1, warhead},
        {"a slot with a status and a type without a name", [] {
             ObjectTable[50].objectType = 137;
             ObjectTable[50].status = 1;
         }, 50, 1, ""},
        {"a free slot", [] {}, 5, 1, ""},
        {"a free static object", [] {}, 0x3801, 1, ""},
        {"a waypoint", [] {}, 0x8001, 1, ""},
        {"no object", [] {}, 0xFFFF, 1, ""},
        {"a slot past the table", [] {}, 130, 1, ""},
    };
    // Each row keeps the state earlier rows set up, and no row depends on the rows before it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.setup();
        char buffer[40];
        // The buffer is filled with 'Z' so a name written without a terminator, or an empty result
        // left unwritten, shows in the comparison.
        std::memset(buffer, 'Z', sizeof(buffer));
        GetObjectName(r.id, r.longForm, buffer, sizeof(buffer));
        EXPECT_EQ(std::string(buffer), r.want);
    }
    // A small buffer is never written past.
    char small[8];
    std::memset(small, 'Z', sizeof(small));
    // With a size of 6, five characters and the terminator are written, and byte 6 keeps its 'Z'.
    GetObjectName(4, 1, small, 6);
    EXPECT_EQ(std::string(small, 5), "Displ");
    EXPECT_EQ(small[5], 0);
    EXPECT_EQ(small[6], 'Z');
    // A size of 0 writes nothing, so the 'D' from the previous call is still there.
    GetObjectName(4, 1, small, 0);
    EXPECT_EQ(small[0], 'D');
}

}  // namespace
