#include "game/front/shell.h"

ShellRecord* Shell = nullptr;

ScreenId GetCurrentScreen() { return Shell != nullptr ? Shell->current : 0; }

ScreenId GetPreviousScreen() { return Shell != nullptr ? Shell->previous : 0; }

void SetSkipFlag() {
    if (Shell != nullptr) Shell->skip = 1;
}

int16_t GetSkipFlag() { return Shell != nullptr ? Shell->skip : 0; }

void ResetShellState() { Shell = nullptr; }
