// Span renderer, back half: row resolution, fill and shade tables.
#pragma once

// Resets the viewport's per-row extents: left 0 and right the view width for
// every row, so that the next frame rewrites each row's background.
void BuildShadeTables();
