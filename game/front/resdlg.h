// The resource memory dialog: a modal list of every loaded sound object
// that owns its data, every actor that owns its cels and every palette,
// each with its size in handle memory, and the three totals. The game
// itself never opens it; the development program screenrun (/RESOURCES)
// has Esc open it before the pilot's computer.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XActor;
struct XInputNode;
struct XPalette;
struct XSoundObject;

constexpr int16_t kResourceDialogWidth = 220;
constexpr int16_t kResourceDialogHeight = 184;
constexpr int16_t kResourceListRows = 10;  // rows the list shows at once
constexpr int16_t kResourceRowHeight = 12;
constexpr int16_t kResourceOkId = 1;
constexpr int16_t kResourceSliderId = 2;

// Builds the dialog (the list, its slider and OK), runs it until OK, and
// frees it.
void RunResourceDialog();
// The tick of OK (the dialog ends) and of the slider (the list scrolls to
// its value).
int16_t ResourceDialogTick(XInputNode* node, int32_t frame);
// The list node's draw: the rows from its scroll position (a row number,
// in the node's action code) and the totals. The library's lists are only
// read.
int16_t DrawResourceList(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);

// The entries the list counts: every sound object, every actor that owns
// its cels, every palette.
int16_t CountResourceEntries();
// The size an entry counts: a sound object's data, an actor's cel handle or
// all the handles of its cel array, a palette's colour handle.
uint32_t ResourceSoundSize(const XSoundObject* object);
uint32_t ResourceActorSize(const XActor* actor);
uint32_t ResourcePaletteSize(const XPalette* palette);

// The development switch: Esc opens the dialog before the pilot's
// computer (off in the game).
void SetResourceDialogOnEscape(bool on);
bool ResourceDialogOnEscape();

// Nothing set (tests call it first).
void ResetResourceDialogState();
