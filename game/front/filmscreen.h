// The film screen (state 140): the recorded films and the way to the film
// viewer.
//
// The screen plays the film "filmview" of RESOURCE\FILMVIEW.PQD; on its
// last frame but one the load dialog lists the films (".CLP" files of the
// install directory) 16 a page in two columns. A film chosen (OK, a
// double click, Enter) or the one last played (Replay) becomes the film
// viewer's film, and the screen ends in the viewer (290) when its film has
// run out; Cancel leads back to the main menu (110) at once. Delete asks
// first and removes the film's file.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XInputNode;

constexpr ScreenId kFilmScreen = 140;
constexpr ScreenId kFilmViewerScreen = 290;
constexpr int16_t kFilmPageEntries = 16;
constexpr int16_t kFilmColumnRows = 8;
constexpr int16_t kFilmLabelBytes = 16;
constexpr int16_t kFilmLabels = 5;
// The dialog's ids: the buttons and the two page arrows.
constexpr int16_t kFilmOk = 1;
constexpr int16_t kFilmCancel = 2;
constexpr int16_t kFilmDelete = 3;
constexpr int16_t kFilmReplay = 4;
constexpr int16_t kFilmPreviousPage = 5;
constexpr int16_t kFilmNextPage = 6;
constexpr int16_t kFilmList = 7;

// ceil(entries / 16), at least 1.
int16_t FilmPageCount(int32_t entries);
// The entry of the list (index into the whole list) at (x, y) relative to
// the list's rectangle on `page`; -1 for none.
int32_t FilmEntryAt(int16_t x, int16_t y, int16_t page, int32_t entries);
// Where the load dialog's parts lie on the screen (empty for an id without
// a part).
XRect FilmDialogRect(int16_t id);

ScreenId RunFilmScreen(ShellRecord* shell);
// The list: the ".CLP" files of the install directory, read with the
// directory module, on page 0; the current drive and directory are put
// back afterwards, also when the install directory cannot be reached (the
// list is empty then). The number of entries.
int32_t ScanFilmList();
// The load dialog: 1 when it ended with a film chosen (or Replay), else 0.
int16_t RunFilmLoadDialog();
// The delete question about the chosen film: 1 delete, 2 keep, 0 when the
// dialog ended otherwise.
int16_t AskFilmDelete();

// Callbacks.
void FilmScreenFrameHook(int32_t frame);
int16_t FilmListInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                      int16_t second, int16_t x, int16_t y);
int16_t FilmListDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t FilmPageTextDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t FilmDialogDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t FilmDialogTick(XInputNode* node, int32_t frame);
int16_t FilmDeleteQuestionInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                                int16_t second, int16_t x, int16_t y);
int16_t FilmDeleteQuestionDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);

// What a test looks at while the dialog runs.
struct FilmDialogView {
    bool open = false;
    int32_t entries = 0;
    int16_t page = 0;
    int16_t pageCount = 1;
    int32_t selected = -1;
    char chosen[9] = {};
    char pageText[24] = {};
    bool okShown = false, deleteShown = false, replayShown = false;
};
FilmDialogView GetFilmDialogView();
// The names of the list (without ".CLP"), in order.
int32_t GetFilmListName(int32_t index, char* out, int32_t size);

// No screen running (tests call it first).
void ResetFilmScreenState();
