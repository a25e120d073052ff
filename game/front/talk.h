// The talking heads (states 182, 183, 191 and 192): the briefing and
// debriefing conversations.
#pragma once

#include "game/front/shell.h"

// Runs the conversation; the next state: 180 before a mission (182, 183),
// 190 after it (191, 192).
ScreenId RunTalkingHead(ShellRecord* shell);
