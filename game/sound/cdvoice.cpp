/*
 * Builds the voice file name from the CdVoice parameters and streams that file into one sound
 * object. OpenCdVoice creates the object. PlayCdVoiceLine resets it, queues and starts the file,
 * reads a first block while waiting and starts speech. RefillCdVoice, the object's update, then
 * appends one block per call until a short read or the buffer's end. The file-local player keeps
 * the object, whether more data remains and the next write offset.
 */
#include "game/sound/cdvoice.h"

#include <cstdio>
#include <cstring>

#include "game/front/career.h"
#include "game/sim/goals.h"
#include "game/sound/kalix.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xstream.h"
#include "lib/present/xsndobj.h"
#include "pc/pc.h"

CdVoiceParameters CdVoice;

namespace {

constexpr int kBattleTextSize = 8;
constexpr int kNameSize = 80;
// Indexed by -code - 1: code -1 gives f, and -7 gives m.
constexpr char kBattleLetters[] = "fibagdm";

struct CdVoicePlayer {
    XSoundObject* object = nullptr;
    bool more = false;
    int32_t offset = 0;
};
CdVoicePlayer player;

// Code 3 writes "3" and code -2 writes "i"; code -9 is reported on standard error and writes "f".
void BattleText(char* text) {
    const int16_t code = CdVoice.battleCode;
    if (code >= 0) {
        std::snprintf(text, kBattleTextSize, "%d", code);
        return;
    }
    char letter = 'f';
    if (code >= -7) letter = kBattleLetters[-code - 1];
    else pc::eprintf("error with filename\n");
    text[0] = letter;
    text[1] = '\0';
}

bool EndsInW(const char* name) {
    const size_t n = std::strlen(name);
    return n > 0 && (name[n - 1] == 'w' || name[n - 1] == 'W');
}

// snprintf returns the length it wanted to write, so a count equal to the size or more means the
// name was cut.
bool Fits(int written, size_t size) { return written >= 0 && static_cast<size_t>(written) < size; }

}  // namespace

bool CdVoiceFileName(char* buffer, size_t size) {
    char battle[kBattleTextSize];
    BattleText(battle);
    const int mission = CdVoice.missionNumber;
    const int line = CdVoice.lineNumber;
    const char speaker = static_cast<char>(CdVoice.speakerLetter);
    const char kind = static_cast<char>(CdVoice.voiceKindLetter);
    if (speaker == 'i') {
        const int number = EndsInW(GetMissionName()) ? line - 1 : line;
        return Fits(std::snprintf(buffer, size, "\\qendemo\\voice\\%sm%d\\%sm%d%c%d.voc", battle, mission, battle,
                                  mission, speaker, number),
                    size);
    }
    // The first mission of the first tour has a line of its own for a
    // mission won by its secondary goals alone.
    if (std::strcmp(battle, "1") == 0 && mission == 1 && kind == 'h' && GoalLevelStates[0] != 1 &&
        GoalLevelStates[1] == 1 && (line == 1 || line == 2)) {
        const char* special = line == 1 ? "\\qendemo\\voice\\1m1\\1m1od2.voc" : "\\qendemo\\voice\\1m1\\1m1oh1.voc";
        return Fits(std::snprintf(buffer, size, "%s", special), size);
    }
    return Fits(std::snprintf(buffer, size, "\\qendemo\\voice\\%sm%d\\%sm%d%c%c%d.voc", battle, mission, battle,
                              mission, speaker, kind, line),
                size);
}

void OpenCdVoice() {
    // Clearing the player first leaves the object null when creation or allocation fails, so
    // PlayCdVoiceLine then does nothing.
    player = CdVoicePlayer{};
    XSoundObject* o = XSndObjCreate(0);
    if (o == nullptr) return;
    const XHandle data = XMemHdlAllocZero(kCdVoiceBufferBytes, 0);
    if (data == 0) {
        XSndObjFree(o);
        return;
    }
    XSndObjSetName(o, XSNDOBJ_TYPE_VOIC, "cdvoice");
    o->kind = XSNDOBJ_KIND_VOICE;
    o->data = data;
    o->dataSize = 0;
    XSndObjSetOwnsData(o);
    XSndObjSetUpdate(o, RefillCdVoice);
    player.object = o;
}

void CloseCdVoice() {
    XStreamDropHead();
    player = CdVoicePlayer{};
}

void PlayCdVoiceLine() {
    XSoundObject* o = player.object;
    if (o == nullptr || o->data == 0) return;
    // The old line is reset before anything can fail, so every early return below leaves a stopped
    // object with no data.
    XSndObjStop(o);
    player.more = false;
    player.offset = 0;
    o->dataSize = 0;
    XStreamDropHead();
    char name[kNameSize];
    if (!CdVoiceFileName(name, sizeof name)) return;
    if (XStreamQueueFile(name) == 0 || XStreamStart(name) == 0) return;
    XMemHdlFill(o->data, 0);
    // The last argument 1 makes this read wait. A not-ready result or a count above the request
    // leaves silence.
    const uint32_t got = XStreamRead(o->data, 0, kCdVoiceFirstRead, 1);
    if (got == 0 || got == XSTREAM_NOT_READY || got > kCdVoiceFirstRead) return;
    // Only a full first block means more may follow; a shorter one already holds the whole file.
    player.more = got == kCdVoiceFirstRead;
    player.offset = static_cast<int32_t>(got);
    o->dataSize = got;
    XSndObjStartSpeech(o);
    KxSetParam(reinterpret_cast<intptr_t>(o), pc::KX_PARAM_PRIORITY, kCdVoicePriority);
}

void RefillCdVoice(XSoundObject* object, int32_t frame) {
    (void)frame;
    if (object == nullptr || object != player.object || !player.more) return;
    // A line longer than the buffer stops at its end.
    if (player.offset + static_cast<int32_t>(kCdVoiceRefillBytes) > kCdVoiceBufferBytes) {
        player.more = false;
        return;
    }
    const uint32_t got = XStreamRead(object->data, player.offset, kCdVoiceRefillBytes, 0);
    // A not-ready result keeps more set, so the same offset is read again on the next update.
    if (got == XSTREAM_NOT_READY) return;
    if (got != kCdVoiceRefillBytes) player.more = false;
    if (got > kCdVoiceRefillBytes) return;
    player.offset += static_cast<int32_t>(got);
    object->dataSize = static_cast<uint32_t>(player.offset);
}

CdVoiceView CdVoiceViewForTest() { return CdVoiceView{player.object, player.more, player.offset}; }

void ResetCdVoiceState() {
    CdVoice = CdVoiceParameters{};
    player = CdVoicePlayer{};
}
