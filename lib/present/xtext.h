// XTEXT: TEXT resources, numbered groups of zero-terminated strings from
// which the game takes its front-end texts by group and string number. A
// loaded resource stays in one handle and every lookup walks it from the
// start.
//
// TEXT resource (little-endian; tools/lib/text.h writes it):
//   0  2  group count n
//   2  .. n groups: a 16-bit byte length L, then L bytes of strings, each
//         ended by a 0, and a final empty string counted in L
//
// Walks never pass a group's L bytes nor the handle: a string cut by the
// end of its group ends there, a group past the count (or past the data)
// is empty. Every operation locks the handle for its walk only. Texts
// with printf-style directives are formatted by their callers through
// lib/platform/xformat.h.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"

struct XResFile;

constexpr uint32_t XTEXT_TYPE_TEXT = 0x54455854;  // "TEXT"

// The "TEXT" resource of that name in this container, read whole into a
// new handle (memory type 0); 0 when the container does not hold it, it is
// shorter than its group count or it cannot be read. Check 9 for no container, 8 for no name.
XHandle XTextLoad(XResFile* file, const char* name);
// Frees the handle (nothing for 0).
void XTextFree(XHandle text);
// The group count (check 10 for handle 0).
uint16_t XTextGetGroupCount(XHandle text);
// The strings of the group before its empty string.
int16_t XTextCountStrings(XHandle text, int16_t group);
// String `index` (from 0) of the group into the buffer of `size` bytes,
// cut to size - 1 characters and zero-terminated; an index or group past
// the end gives "". Check 9 for no buffer, 7 for a size below 1.
void XTextGetString(XHandle text, char* buffer, int16_t size, int16_t group, int16_t index);
