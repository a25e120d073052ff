// The cockpit instruments, brought up to date once per drawn frame.
#pragma once

// Once per drawn frame, after the 3D view.
void UpdateCockpit();
// The system lights of the cockpit, after the damage code took a system.
void DrawSystemLights();
// Draws the whole cockpit again on the next frame (its contents changed
// outside the flight's own updates, e.g. the craft was rearmed).
void RedrawCockpit();
