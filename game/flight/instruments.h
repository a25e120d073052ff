// The cockpit instruments, brought up to date once per drawn frame.
#pragma once

// Once per drawn frame, after the 3D view.
void UpdateCockpit();
// The system lights of the cockpit, after the damage code took a system.
void DrawSystemLights();
