// The craft and battle choices of the training, combat and blueprint
// screens and the tour desk: what may be chosen, the steps through craft,
// levels, battles, missions, catalogue entries and tours, and the names,
// texts, pictures and 3D previews of the current choice, from the craft and
// battle texts (game/front/career.h) and the shipset texts.
//
// Every step tries at most one full cycle; when nothing else can be chosen
// the value stays. Numbers in texts are signed decimal integers of 16 bits
// separated by white space; a text that does not hold exactly the numbers
// asked for gives the fallback (previews (0, 0, 30), rectangles empty).
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

constexpr int16_t kShipsetTexts = 4;
constexpr int16_t kTrainingLevelMask = 15;
constexpr int16_t kTrainingPictureLayer = 14;
constexpr int16_t kCombatPictureLayer = 19;

// The index's text is loaded, and for a battle its tour has begun and has
// a completed mission; index 5 also needs tour 5 complete or battles 8..10
// or 11..13, index 6 tour 8 complete or battles 11..13.
bool IsCraftAvailable(int16_t index);
// String `string` of group `group` of the index's text ("" without one).
void GetCraftText(char* buffer, size_t size, int16_t index, int16_t group, int16_t string);
// The player craft's name (group 0, string 0).
void GetPlayerCraftName(char* buffer, size_t size);

// ---------------------------------------------------------------- training
// The next or previous available craft (of the 12), then its picture and
// preview.
void NextTrainingCraft();
void PreviousTrainingCraft();
// The craft, after making an unavailable one craft 0 (its level 0 first).
int16_t GetTrainingCraft();
// The chosen level of the craft, one up or down: past the highest open
// level up gives 0, below 0 down gives the highest open level.
void NextTrainingLevel();
void PreviousTrainingLevel();
// DELT "train%d" (craft + 1) from the craft's file, layer 14; one actor a
// craft, made on first use, the others hidden.
void ShowTrainingPicture();
// The craft's training model (group 1) into preview slot 0; the course
// gate ("species.pqd", "obstrt") into slot 1.
void LoadTrainingPreview();
void LoadTrainingGateModel();
// The three numbers of group 1, string 2 of the craft.
void GetTrainingPreviewNumbers(int16_t out[3]);

// ---------------------------------------------------------------- combat
// The next or previous available choice of the 32, then its mission named
// (battles: the player craft read from the mission; craft: the craft
// itself), its picture and its preview.
void NextCombatChoice();
void PreviousCombatChoice();
// The choice, after making an unavailable one choice 0 (its mission 0 first).
int16_t GetCombatChoice();
// The next or previous mission of the choice (a battle's within its
// completed missions), then as for a choice.
void NextCombatMission();
void PreviousCombatMission();
// The mission name, player craft, picture and preview of the current
// choice and mission.
void SelectCombatMission();
// DELT "ship%d" (player craft + 1) from the player craft's file, layer 19.
void ShowCombatPicture();
// The player craft's combat model (group 2) into preview slot 0.
void LoadCombatPreview();
// The mission's lines: group 4 + m (battles) or 6 + m (craft).
void GetCombatTextLine(char* buffer, size_t size, int16_t line);
int16_t CountCombatTextLines();
// The three numbers of group 2, string 2 of the player craft.
void GetCombatPreviewNumbers(int16_t out[3]);

// ---------------------------------------------------------------- blueprints
// The shipset texts "shipset%d" (n 1..4) from "shipset%d.pqd", while the
// blueprint screen runs.
void LoadShipsetTexts();
void FreeShipsetTexts();
// 12 + the groups of the loaded shipsets.
int16_t GetCatalogueSize();
bool IsCatalogueEntry(int16_t index);
// The next or previous entry that exists, then its preview.
void NextBlueprintEntry();
void PreviousBlueprintEntry();
void LoadBlueprintPreview();
void GetBlueprintName(char* buffer, size_t size);
void GetBlueprintLine(char* buffer, size_t size, int16_t line);
int16_t CountBlueprintLines();

// ---------------------------------------------------------------- tours
// Whether tour t may be chosen: its battle text is loaded, its status is
// below 2 (stepping: not 2) and the tours before it allow it.
bool IsTourSelectable(int16_t tour, bool stepping);
// From the current tour on, the first selectable tour becomes current;
// false (the tour stays) when none is.
bool FindFirstOpenTour();
void NextTour();
void PreviousTour();
// Group 0 string 1 once the tour is complete, else string 0; with a page
// p, group 1 string p + 1 once complete, else p - 1.
void GetTourTitle(char* buffer, size_t size);
void GetTourPageTitle(char* buffer, size_t size, int16_t page);
void GetTourPicture(char* buffer, size_t size);
void GetTourCaption(char* buffer, size_t size);
// Group 2 string 2 as left, top, right, bottom; empty when it is not four numbers.
void GetTourRectangle(XRect* out);

// `count` numbers of a text into `out`: false (out untouched) unless the
// text holds exactly that many, each within 16 bits.
bool ParseTextNumbers(const char* text, int16_t* out, int16_t count);

// The screens' pictures are gone with their view: forget them.
void ForgetChoicePictures();
// Nothing loaded or made (tests call it first).
void ResetChoicesState();
