// Install and uninstall: what the menu's Install Demo and Uninstall Demo
// buttons do (and the handlers of the two install kinds that have no
// button in this edition). Each acts once per activation of its button.
#pragma once

#include <cstdint>

struct XInputNode;

int16_t OnInstallDemo(XInputNode* node, int32_t frame);
int16_t OnRecommendedInstall(XInputNode* node, int32_t frame);
int16_t OnMaximumInstall(XInputNode* node, int32_t frame);
int16_t OnUninstallDemo(XInputNode* node, int32_t frame);
