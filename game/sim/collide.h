// Collision detection: the scan of every moving object against the others.
#pragma once

// Once per frame, after the frame is drawn.
void ScanCollisions();
