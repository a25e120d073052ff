// The talking heads (states 182, 183, 191 and 192): the briefing and
// debriefing conversations. A film of "talk.pqd" shows the speaker, whose
// eyes blink and whose face takes the expression the answer asks for; the
// player picks a question from the list at the bottom right and reads the
// answer page by page in the box at the top right while its voice line
// plays. The questions and answers are the mission's answer texts 5K + k
// (K the kind of the state); after a mission the list also offers the
// flight's statistics, shown from the start.
//
// An answer text: the question, then the answer's lines, separated by byte
// 10. The question may carry a condition (byte 4 and n: n + 1; byte 5 and
// n: n + 3); in the answer byte 2 switches to the alternate colour and byte
// 1 back, and byte 3 with n sets the expression n - 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/front/flightstats.h"
#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XInputNode;

constexpr int16_t kTalkKinds = 4;
constexpr int16_t kTalkLinesPerPage = 10;
constexpr int32_t kTalkPageFrames = 264;
constexpr int32_t kTalkNever = 2147483647;
constexpr int16_t kTalkMostQuestions = 6;
constexpr int16_t kTalkStatsEntry = 5;
constexpr int16_t kTalkExitEntry = 6;
constexpr size_t kTalkAnswerBytes = 1024;  // an answer as read, with its end

struct TalkKind {
    ScreenId id;
    const char* film;
    const char* background;
    bool officer;  // "eyes" and "mouth", else "ssface"
    char voiceKind;
    char speaker;
};
// The kind of the state (0..3), -1 for another.
int16_t TalkKindOf(ScreenId id);
const TalkKind& GetTalkKind(int16_t kind);

// The conversation: what the list holds and shows.
struct TalkState {
    int16_t kind = 0;
    int16_t entries[kTalkMostQuestions + 1] = {};  // then the exit entry
    int16_t count = 0;                              // without the exit row
    int16_t hovered = -1;
    int16_t selected = -1;
    int16_t page = -1;
    int16_t pageCount = 0;
    int16_t expression = 0;
    int32_t pageTimer = kTalkNever;
    XInputNode* box = nullptr;
    XInputNode* list = nullptr;
    XActor* background = nullptr;  // drawn again when an answer closes, covering the box
    XActor* eyes = nullptr;
    XActor* mouth = nullptr;
    XActor* face = nullptr;
};
const TalkState& GetTalkState();
// The same, to set up a conversation's nodes and rows in tests.
TalkState& TalkStateForTest();
// The flight's statistics, built as a debriefing starts.
const FlightStatistics& GetTalkStatistics();

// A question's condition: 0 for an empty text, else 1, or n + 1 (byte 4
// and n) or n + 3 (byte 5 and n).
int16_t TalkCondition(const char* text);
// The first line of a text without its condition code.
void TalkConditionFreeTitle(const char* text, char* buffer, size_t size);
// The condition holds for the flight's goal states.
bool TalkConditionHolds(int16_t condition);

// Entry steps without the film and the nodes: the kind of the state, the
// answer texts (LoadBriefingForTalk), the statistics of a debriefing, the
// question list, expression 0 and the voice line's parameters. Tests run
// them alone; FreeBriefingTexts ends them.
void PrepareTalk(ScreenId id);
// The list from the answer texts: the questions whose condition holds, the
// statistics entry in a debriefing (in place of a fifth question, and
// selected), the exit entry; the page timer.
void BuildTalkQuestions();
// Row text: the question without its condition, row 143 for the
// statistics, row 144 for the exit.
void TalkQuestionText(int16_t row, char* buffer, size_t size);
// Pages of the selected entry: page 0 of ceil(lines / 10), -1 without
// lines or selection.
void TalkPaginate();
// Answer line n of the selected entry without its expression codes, led by
// the alternate-colour code when that colour is on at its start; sets the
// expression. True when the line is to be centred (statistics).
bool TalkAnswerLine(int16_t n, char* buffer, size_t size);
// The lines of the selected answer.
int16_t TalkAnswerLineCount();
// For any answer or page text: the lines after its first, and line n of
// them as TalkAnswerLine gives it, with the last expression code up to it
// (0 without one); false past the last line.
int16_t AnswerTextLineCount(const char* text);
bool AnswerTextLine(const char* text, int16_t n, char* buffer, size_t size, int16_t* expression);
void SetTalkExpression(int16_t expression);
// The voice line's parameters of the kind (the line is chosen later).
void SetTalkVoice();

ScreenId RunTalkingHead(ShellRecord* shell);
int16_t TalkQuestionInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                          int16_t second, int16_t x, int16_t y);
int16_t TalkQuestionTick(XInputNode* node, int32_t frame);
int16_t TalkQuestionDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t TalkAnswerInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                        int16_t second, int16_t x, int16_t y);
int16_t TalkAnswerTick(XInputNode* node, int32_t frame);
int16_t TalkAnswerDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
// The face actor's tick: blinks and the expression's cels.
void TalkFaceTick(XActor* actor, int32_t frame);

// No conversation (tests call it first).
void ResetTalkState();
