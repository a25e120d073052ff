// The front end's 3D craft preview, which draws through the flight renderer.
#pragma once

#include <cstdint>

// 1 while the preview is open (OpenCraftPreview until CloseCraftPreview); the
// renderer's surface comparison reads it.
extern int32_t CraftPreviewOpen;

// Reads the SHIP resource `model` of the PQD file `file` (resource folder)
// into model slot `slot`; a missing file or resource loads nothing.
void LoadPreviewModel(const char* file, const char* model, int16_t slot);

// The preview closed, as the program starts (tests call it first).
void ResetCraftPreviewState();
