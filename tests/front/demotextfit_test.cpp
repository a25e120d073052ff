// Every text of the demo data set measured in the font it is drawn in
// against the room of the place it is drawn: the flight's message line and
// its log at 320x200 and at 640x480, and the front end's places (its
// screens are 320x200 at both display sizes): the registration panel's
// header and messages, the answer box with the answers and the debrief
// statistics, the mission map's help line (the status line under its
// buttons), the mission map's titles, captions and labels, and the launch
// screen's name boxes and descriptions; then the
// CD's READ.ME in 80 columns with tables that line up in the viewer's font,
// and the one tour and mission number of the demo pilot's next mission.
// The texts come from the demo data builder, so a text that would
// overflow shows here before a player sees it cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/msglog.h"
#include "game/flight/pilotscore.h"
#include "game/flight/strings.h"
#include "game/front/briefmap.h"
#include "game/front/choices.h"
#include "game/front/flightstats.h"
#include "game/front/gametext.h"
#include "game/front/launch.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/sim/damage.h"
#include "game/sim/mission.h"
#include "lib/platform/xformat.h"
#include "lib/present/xfont.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_cdvoice.h"
#include "tools/lib/demo_install.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/demo_talk.h"
#include "tools/lib/flightfont.h"
#include "tools/lib/pilotrec.h"
#include "tools/lib/strings.h"

namespace {

// The front end's places (320x200 coordinates, the Parts' rectangles).
constexpr int16_t kBodyFont = 0;   // font8
constexpr int16_t kSmallFont = 1;  // font6
constexpr int32_t kRegistrationPanel = 201 - 149 - 4;  // inside its 2-pixel margins
constexpr int32_t kRegistrationMessageLines = 4;       // from top + 30, 7 apart, above the rank badge
constexpr int32_t kAnswerBox = 318 - 122;
constexpr int32_t kHelpLine = 260 - 60;
constexpr int32_t kLaunchNameBox = 81 - 12;
constexpr int32_t kLaunchPanel = 260 - 92;
constexpr int32_t kMapTextLineHeight = 10;
// The installer's read-me viewer: its panel less two insets of 5 (2 at
// 320x200) a side, in font8 at 640x480 and font6 at 320x200.
constexpr size_t kReadMeColumns = 80;
constexpr int32_t kReadMeRoom640 = (560 - 5) - 4 * 5;
constexpr int32_t kReadMeRoom320 = (280 - 2) - 4 * 2;

// The flight's message line and log by display mode: the line runs from x 2
// to the time-factor read-out; a log entry from x 1 to its time stamp.
struct FlightDisplaySize {
    const char* name;
    uint16_t mode;
    tools::FlightFont font;
    int32_t screenWidth;
    int32_t timeFactorX;
};
constexpr FlightDisplaySize kFlightSizes[] = {
    {"320x200", kFlightMode320, tools::FlightFont::Tiny, 320, 298},
    {"640x480", kFlightMode640, tools::FlightFont::Tiny64, 640, 596},
};

// Message n of the strings manifest (slot 270 + n).
constexpr uint16_t kFirstMessageSlot = 270;
constexpr uint16_t kMessageSlots = 215;
constexpr uint16_t kGoalTextSlot = kFirstMessageSlot + 161;
constexpr uint16_t kMissionMessageSlot = kFirstMessageSlot + 174;
constexpr size_t kGoalTextHalf = 64;
constexpr size_t kComposedMost = 69;

std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Every mission file of the demo, CONVOY with them.
std::vector<tools::QenMission> DemoMissions() {
    std::vector<tools::QenMission> missions;
    for (const tools::DemoMissionFile& file : tools::DemoMissionFiles()) missions.push_back(file.mission);
    missions.push_back(tools::DemoConvoyMission());
    return missions;
}

class DemoTextFitTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        std::string error;
        ASSERT_TRUE(tools::ParseStringsManifest(tools::StringsManifestText(), strings, error)) << error;
    }

    // The text's width against the room; the ones too wide are kept with
    // where they are drawn.
    void Fit(const std::string& where, const std::string& text, int32_t width, int32_t room) {
        ++measured;
        if (width > room)
            tooWide.push_back(where + ": \"" + text + "\" " + std::to_string(width) + " > " + std::to_string(room));
    }
    void FitFront(const std::string& where, const std::string& text, int16_t slot, int32_t room) {
        XFontSelect(slot);
        Fit(where, text, XFontStringWidth(text.c_str()), room);
    }
    void ExpectAllFit(size_t least) {
        EXPECT_GE(measured, least) << "texts measured";
        EXPECT_TRUE(tooWide.empty()) << tooWide.size() << " texts too wide:\n" << ::testing::PrintToString(tooWide);
    }

    const std::string& Slot(uint16_t slot) const { return strings.at(slot).text; }

    std::vector<tools::StringsManifestEntry> strings;
    std::vector<std::string> tooWide;
    size_t measured = 0;
};

// ---------------------------------------------------------------- the flight

// What a message shows: its class byte (and class 1's colour digit) and the
// highlight codes dropped, each '*' replaced by `insert`, each '&' and its
// digit count by as many 8s, at most 69 characters, then the line's '.'
// unless it ends in '?', '!', ':' or a blank.
std::string Shown(const std::string& text, const std::string& insert) {
    size_t i = 0;
    if (!text.empty() && static_cast<uint8_t>(text[0]) < 8) {
        i = 1;
        if (text[0] == 1 && text.size() > 1 && text[1] >= '0' && text[1] <= '3') i = 2;
    }
    std::string out;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '*') {
            out += insert;
        } else if (c == '&') {
            const int digits = i + 1 < text.size() ? std::clamp<int>(text[++i], 1, 5) : 1;
            out.append(static_cast<size_t>(digits), '8');
        } else if (c != '[' && c != ']') {
            out += c;
        }
    }
    if (out.size() > kComposedMost) out.resize(kComposedMost);
    const char last = out.empty() ? ' ' : out.back();
    if (last != '?' && last != '!' && last != ':' && last != ' ') out += '.';
    return out;
}

// Every message as the line and the log show it, and every goal text and
// mission message of the demo missions through the messages that carry
// them, at both display sizes. The other messages' '*' take names and
// words that vary from call to call: each is filled with the demo's
// longest group name, so that their fixed part leaves room for the names.
TEST_F(DemoTextFitTest, EveryMessageFitsTheMessageLineAndEndsBeforeItsLogTime) {
    std::vector<std::string> goalTexts, missionMessages;
    std::string group;
    for (const tools::QenMission& m : DemoMissions()) {
        for (const auto& goal : m.header.goalText)
            for (size_t half = 0; half < 2; ++half) {
                const std::string text = Field(goal + half * kGoalTextHalf, kGoalTextHalf);
                if (!text.empty()) goalTexts.push_back(text);
            }
        for (const MissionMessage& message : m.messages) missionMessages.push_back(Field(message.text, sizeof message.text));
        for (const FlightGroup& g : m.groups) {
            const std::string name = Field(g.name, sizeof g.name);
            if (name.size() > group.size()) group = name;
        }
    }
    ASSERT_FALSE(goalTexts.empty());
    ASSERT_FALSE(missionMessages.empty());

    std::vector<uint8_t> font;
    for (const FlightDisplaySize& size : kFlightSizes) {
        font = tools::FlightFontFile(size.font);
        FlightFonts[0] = {font.data(), static_cast<int32_t>(font.size())};
        FlightDisplay.currentMode = size.mode;
        SelectFlightFont(1);
        const int32_t lineRoom = size.timeFactorX - 2;
        const int32_t logRoom = size.screenWidth - FlightTextWidth("00:00 ") - 1;
        const auto width = [](const std::string& s) { return FlightTextWidth(s.c_str()); };
        const auto fit = [&](const std::string& what, const std::string& shown) {
            Fit(std::string(size.name) + " line, " + what, shown, width(shown), lineRoom);
            Fit(std::string(size.name) + " log, " + what, shown, width(shown), logRoom);
        };
        for (uint16_t n = 0; n < kMessageSlots; ++n) {
            const uint16_t slot = static_cast<uint16_t>(kFirstMessageSlot + n);
            const std::string& text = Slot(slot);
            if (text.empty()) continue;
            const std::string what = "message " + std::to_string(n);
            if (slot == kGoalTextSlot || slot == kMissionMessageSlot) {
                for (const std::string& t : slot == kGoalTextSlot ? goalTexts : missionMessages)
                    fit(what, Shown(text, t));
                continue;
            }
            fit(what, Shown(text, group));
        }
    }
    FlightFonts[0] = {};
    ExpectAllFit(2 * 2 * kMessageSlots);
}

// The target display names a targeted warhead, static object or object by
// its type's name alone, in the name box at the top of the display, in
// the small font: 80 pixels wide at 320x200, 160 at 640x480.
TEST_F(DemoTextFitTest, EveryTypeNameFitsTheTargetDisplaysNameBox) {
    struct Names {
        uint16_t first, count;
    };
    const Names names[] = {{kWarheadTypeNameSlot, 12}, {kObjectTypeNameSlot, 15}};
    std::vector<uint8_t> font;
    for (const FlightDisplaySize& size : kFlightSizes) {
        font = tools::FlightFontFile(size.mode == kFlightMode640 ? tools::FlightFont::Micro64 : tools::FlightFont::Micro);
        FlightFonts[1] = {font.data(), static_cast<int32_t>(font.size())};
        FlightDisplay.currentMode = size.mode;
        SelectFlightFont(2);
        const int32_t room = size.mode == kFlightMode640 ? 160 : 80;
        for (const Names& n : names)
            for (uint16_t slot = n.first; slot < n.first + n.count; ++slot)
                Fit(std::string(size.name) + " slot " + std::to_string(slot), Slot(slot), FlightTextWidth(Slot(slot).c_str()),
                    room);
    }
    FlightFonts[1] = {};
    ExpectAllFit(2 * 27);
}

// ---------------------------------------------------------------- the front end

// The registration panel types its two header rows out in every state and
// wraps the state's message (rows 11 to 15) below the pilot's name.
TEST_F(DemoTextFitTest, TheRegistrationPanelsHeaderAndMessagesFitThePanel) {
    ASSERT_TRUE(Runs([&] {
        for (int16_t row : {13, 14}) FitFront("header row " + std::to_string(row), GetGameText(row), kSmallFont, kRegistrationPanel);
        XFontSelect(kSmallFont);
        for (int16_t row = 11; row <= 15; ++row) {
            std::vector<std::string> lines;
            std::string line;
            std::string all = GetGameText(row);
            for (size_t at = 0; at <= all.size();) {
                const size_t blank = std::min(all.find(' ', at), all.size());
                const std::string word = all.substr(at, blank - at);
                at = blank + 1;
                if (word.empty()) continue;
                FitFront("message row " + std::to_string(row) + ", a word", word, kSmallFont, kRegistrationPanel);
                const std::string longer = line.empty() ? word : line + " " + word;
                if (!line.empty() && static_cast<int32_t>(XFontStringWidth(longer.c_str())) > kRegistrationPanel) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = longer;
                }
            }
            if (!line.empty()) lines.push_back(line);
            Fit("message row " + std::to_string(row) + ", lines", all, static_cast<int32_t>(lines.size()),
                kRegistrationMessageLines);
        }
    }));
    ExpectAllFit(7);
}

// The answer box shows the answers and the debrief statistics as they
// stand: every answer line, and every line of the statistics of a flight
// that lists every craft type, with headings of three-digit counts.
TEST_F(DemoTextFitTest, EveryAnswerAndStatisticsLineFitsTheAnswerBox) {
    std::array<std::string, BriefingAnswerCount> answers;
    tools::DemoConvoyAnswers(answers);
    for (const std::string& answer : answers) {
        size_t start = answer.find('\n');  // the first line is the question
        while (start != std::string::npos) {
            const size_t end = answer.find('\n', start + 1);
            std::string line;
            for (size_t i = start + 1; i < std::min(end, answer.size()); ++i) {
                if (answer[i] == 3) ++i;  // an expression code and its byte
                else if (answer[i] != 1 && answer[i] != 2) line += answer[i];
            }
            ASSERT_TRUE(Runs([&] { FitFront("answer", line, kBodyFont, kAnswerBox); }));
            start = end;
        }
    }

    for (auto& counts : CraftKillCounters) counts[1] = 1;  // a friendly side's kills of every type
    for (auto& counts : CraftKillCounters) counts[0] = 1;  // and the other side's
    CapturesByCraftType.fill(1);
    FlightScore = 99999;
    NewRank = 5;
    ASSERT_TRUE(Runs([&] {
        char title[kStatsLineBytes];
        GetPlayerCraftName(title, sizeof title);
        FlightStatistics statistics{};
        BuildFlightStatistics(statistics, StatsHeading{title, 148, 2, 5, 156});
        XFontShadowOn(kBodyFont);
        for (int16_t p = 0; p < statistics.pageCount; ++p)
            for (int16_t j = 0; j < statistics.pages[p].count; ++j)
                FitFront("statistics page " + std::to_string(p + 1), statistics.pages[p].lines[j].text, kBodyFont, kAnswerBox);
        // The headings with counts of three digits.
        struct Heading {
            int16_t row;
            std::vector<XFmtArg> args;
        };
        const Heading headings[] = {
            {148, {XFmtInt(2), XFmtInt(12)}}, {159, {XFmtText("888 of 888")}}, {161, {XFmtText("888 of 888")}},
            {163, {XFmtText("888 of 888")}},  {166, {XFmtInt(888), XFmtInt(888)}}, {167, {XFmtInt(888)}},
            {168, {XFmtInt(888)}},            {216, {XFmtInt(888), XFmtInt(8888), XFmtInt(100)}},
            {217, {XFmtInt(888), XFmtInt(8888), XFmtInt(100)}}, {218, {XFmtInt(888), XFmtInt(8888), XFmtInt(100)}},
        };
        for (const Heading& h : headings) {
            char line[kStatsLineBytes];
            FormatStatsRow(line, sizeof line, h.row, h.args.data(), h.args.size());
            FitFront("statistics row " + std::to_string(h.row), line, kBodyFont, kAnswerBox);
        }
        XFontShadowOff(kBodyFont);
    }));
    ExpectAllFit(40);
}

// The mission map's help line names what the button under the pointer
// does: rows 129 to 141 and the leave rows, centred in its band.
TEST_F(DemoTextFitTest, EveryHelpLineRowFitsItsBand) {
    ASSERT_TRUE(Runs([&] {
        XFontShadowOn(kBodyFont);
        for (int16_t row = 129; row <= 141; ++row)
            FitFront("help row " + std::to_string(row), GetGameText(row), kBodyFont, kHelpLine);
        FitFront("help row 102", GetGameText(102), kBodyFont, kHelpLine);
        XFontShadowOff(kBodyFont);
    }));
    ExpectAllFit(14);
}

// CONVOY's briefing on the mission map: each title fits the title bar and
// each caption the caption bar, as their words wrap at the bar's width
// ('$' breaks a line, '>' after it centres it); each label, from where it
// is placed to its end, fits the map between the bars while the view
// rests.
TEST_F(DemoTextFitTest, TheMissionMapsTitlesCaptionsAndLabelsFitTheirPlaces) {
    const XRect window{19, 14, 19 + kBriefingMapHeight, 14 + kBriefingMapWidth};
    const XRect map{static_cast<int16_t>(window.top + kBriefingTitleBar), window.left,
                    static_cast<int16_t>(window.bottom - kBriefingCaptionBar), window.right};
    const int32_t barWidth = window.right - window.left;
    // The lines a text takes in a bar.
    const auto lines = [&](const std::string& text) {
        int32_t count = 0;
        std::string line;
        bool words = false;
        const auto end = [&] {
            ++count;
            line.clear();
            words = false;
        };
        for (size_t i = 0; i < text.size();) {
            if (text[i] == '$') {
                end();
                i += i + 1 < text.size() && text[i + 1] == '>' ? 2 : 1;
                continue;
            }
            if (text[i] == ' ') {
                ++i;
                continue;
            }
            std::string word;
            while (i < text.size() && text[i] != ' ' && text[i] != '$') word += text[i++];
            const std::string candidate = words ? line + " " + word : word;
            if (words && XFontStringWidth(candidate.c_str()) >= barWidth) {
                end();
                line = word;
            } else {
                line = candidate;
            }
            words = true;
        }
        if (words) ++count;
        return count;
    };
    ASSERT_TRUE(Runs([&] {
        ResetBriefingMap();
        ASSERT_EQ(ReadBriefingMission(), 1);
        RestartBriefingScript();
        XFontSelect(0);
        std::vector<int16_t> titles, captions;
        for (int16_t frame = 0; frame < BriefingMap.block.length; ++frame) {
            AnimateBriefingView();
            TickBriefingScript();
            const BriefingMapState& S = BriefingMap;
            if (S.titleShown != 0 && std::find(titles.begin(), titles.end(), S.title) == titles.end())
                titles.push_back(S.title);
            if (S.captionShown != 0 && std::find(captions.begin(), captions.end(), S.caption) == captions.end())
                captions.push_back(S.caption);
            const bool resting = fronttest::BriefingViewResting(S);
            if (!resting) continue;
            XFontSelect(1);
            for (const BriefingLabel& label : S.labels) {
                if (label.active == 0) continue;
                const std::string text = fronttest::BriefingLabelText(label);
                int16_t x = 0, y = 0;
                BriefingWorldToScreen(&window, label.x, label.y, &x, &y);
                Fit("label at frame " + std::to_string(frame), text, x + XFontStringWidth(text.c_str()), map.right);
            }
            XFontSelect(0);
        }
        for (const auto& [bar, shown] : {std::pair{kBriefingTitleBar, titles}, std::pair{kBriefingCaptionBar, captions}})
            for (int16_t n : shown) {
                char text[BriefingStringSize];
                GetBriefingText(n, text, sizeof text);
                Fit(std::string(bar == kBriefingTitleBar ? "title" : "caption") + " lines", text,
                    lines(text) * kMapTextLineHeight, bar);
            }
    }));
    ExpectAllFit(5);
}

// The launch screen's name boxes show each warhead's and beam's lines in
// font6, its panel their three description lines in font8.
TEST_F(DemoTextFitTest, TheLaunchScreensNamesAndDescriptionsFitTheirBoxes) {
    ASSERT_TRUE(Runs([&] {
        for (const auto& [box, last] : {std::pair{kWarheadNameBox, 7}, std::pair{kBeamNameBox, 2}})
            for (int choice = 1; choice <= last; ++choice) {
                int16_t rows[2] = {-1, -1};
                LaunchNameRows(box, static_cast<uint8_t>(choice), &rows[0], &rows[1]);
                for (int16_t row : rows)
                    if (row >= 0) FitFront("name row " + std::to_string(row), GetGameText(row), kSmallFont, kLaunchNameBox);
            }
        for (int16_t line = 0; line < 3 * (7 + 2); ++line) {
            char text[kGameTextRowBytes];
            GetLaunchDescription(text, sizeof text, line);
            FitFront("description " + std::to_string(line), text, kBodyFont, kLaunchPanel);
        }
    }));
    ExpectAllFit(12 + 4 + 27);
}

// ---------------------------------------------------------------- one tour

// The demo pilot's next mission has one number everywhere: the mission
// map's title names the tour and mission that the statistics and the CD's
// voice folder take from the pilot record, and that tour's text lists
// CONVOY at that mission.
TEST_F(DemoTextFitTest, TheBriefingTheStatisticsAndTheVoiceFolderNameOneTour) {
    const PilotRecord pilot = tools::DemoPilotRecord();
    const int tour = pilot.currentTour + 1;
    const int mission = pilot.tourMissions[pilot.currentTour] + 1;
    const std::string title = tools::DemoConvoyMission().briefing.strings[0];
    EXPECT_NE(title.find("tour " + std::to_string(tour) + ", mission " + std::to_string(mission)), std::string::npos)
        << title;
    EXPECT_EQ(tools::DemoMissionVoiceFolder(), std::to_string(tour) + "M" + std::to_string(mission));
    for (const tools::DemoCdVoiceLine& line : tools::DemoCdVoiceLines())
        EXPECT_EQ(line.name.rfind(tools::DemoMissionVoiceFolder(), 0), 0u) << line.name;
    const std::vector<tools::TextGroup> battle = tools::DemoBattleText(tour);
    ASSERT_GT(battle.size(), 3u);
    ASSERT_GE(battle[3].size(), static_cast<size_t>(mission));
    EXPECT_EQ(battle[3][static_cast<size_t>(mission - 1)], "CONVOY");
}

// ---------------------------------------------------------------- the read-me

// The CD's READ.ME is a DOS read-me of 80 columns whose lines fit the
// viewer's panel at both display sizes, and the descriptions of each of its
// tables ("  KEY ..... what it does") begin at one x in the viewer's font at
// 640x480, so that they stand in a column.
TEST_F(DemoTextFitTest, TheReadMeKeepsToEightyColumnsAndItsTablesLineUp) {
    const std::string text = tools::DemoReadmeText();
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_GT(lines.size(), 50u);
    std::vector<std::vector<std::string>> tables(1);
    for (const std::string& line : lines) {
        Fit("a line", line, static_cast<int32_t>(line.size()), kReadMeColumns);
        const size_t leader = line.find(" ..");
        const bool row = line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ' && leader != std::string::npos;
        if (row) tables.back().push_back(line);
        else if (!tables.back().empty()) tables.emplace_back();
    }
    if (tables.back().empty()) tables.pop_back();
    ASSERT_GE(tables.size(), 3u) << "the CD's files, the installer's menu, the keys";
    ASSERT_TRUE(Runs([&] {
        for (const std::string& line : lines) {
            FitFront("640x480 viewer", line, kBodyFont, kReadMeRoom640);
            FitFront("320x200 viewer", line, kSmallFont, kReadMeRoom320);
        }
        XFontSelect(kBodyFont);
        for (const auto& table : tables) {
            const auto descriptionX = [](const std::string& row) {
                const size_t dots = row.find(" ..") + 1;
                const size_t description = row.find_first_not_of(". ", dots);
                return static_cast<int32_t>(XFontStringWidth(row.substr(0, description).c_str()));
            };
            const int32_t x = descriptionX(table.front());
            for (const std::string& row : table)
                if (descriptionX(row) != x) tooWide.push_back("\"" + row + "\" begins its description at " +
                                                             std::to_string(descriptionX(row)) + ", not " + std::to_string(x));
        }
    }));
    ExpectAllFit(150);
}

}  // namespace
