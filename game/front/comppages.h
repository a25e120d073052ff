// The pages the pilot's computer draws on its screen: the medal page, the
// service record and the pilot file page (the options page is
// game/front/optpage.h), and the art they share with the computer's frame.
//
// Medal page: the current medal entry's title and second line centred in
// (92, 7, 273, 15) and the line below; the decorations' training-ship
// badges; a craft's badge; a tour's campaign medal once the tour is
// complete and its coins, a coin for each mission whose secondary goals
// (left column) or bonus goals (right column) were met, four to a column.
// Campaign medal pictures are numbered 0, 6, 3, 2, 4, 5, 1 for tours 0 to
// 6 and by the tour number above; pictures 0..6 are AWARDS.PQD's, 7 and
// above the award set's medals (cel n - 7), none without a set.
//
// Service record: the pilot, the craft, the tours and the kills, in
// 10-pixel lines into the window (86, 7, 273, 117), 110 pixels a page. Its
// height is measured before it is drawn: the page count is the number of
// pages that hold all of it (at least 1).
//
// Rows chosen by bytes of the pilot record (rank 0..5, secret-order level
// 0..9, tour status 0..3) are used only within those ranges: a byte outside
// leaves its text empty.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XActor;
struct XPalette;

// Cel `cel` of an actor (its one cel for a DELT) drawn with its origin at
// (x, y); nothing for none, an empty cel or a cel past the actor's count.
void DrawComputerCel(XActor* actor, int16_t cel, int16_t x, int16_t y);

// The award palette of a tour: tours 0 and 1 "trnshps" and "medlbak", then
// "brnzpal" for even tours and "slvrpal" for odd ones.
XPalette* TourAwardPalette(int16_t tour);
// The campaign medal picture of a tour.
int16_t CampaignPictureOfTour(int16_t tour);
void DrawCampaignPicture(int16_t picture);

// Hits x 100 / shots in 64 bits; 0 without shots.
int32_t HitPercent(uint32_t hits, uint32_t shots);

void DrawMedalPage();

// The service record's height in pixels for the current pilot.
int32_t MeasureServiceRecord();
// The page count from the height, the page kept within it.
void UpdateServiceRecordPages();
// The record at its page, clipped to the window within `clip`.
void DrawServiceRecord(const XRect* clip);

void DrawPilotFilePage();
