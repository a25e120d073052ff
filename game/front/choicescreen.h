// What the training and combat screens have in common. Both are a film
// whose actors take their parts from user word A, six hot-spots (four
// arrows, launch and back) with their pressed pictures and sounds, a
// caption plate naming the hovered hot-spot, a display whose pages fade
// their lines in, a launch animation that ends the screen (played
// backwards on the way back to the screen) and the craft preview.
//
// Film roles (user word A): 1 the caption plate, 5 a picture kept at index
// user word B, 10 drawn every frame until the film's last frame, 12 the
// launch animation, 15 the held-arrow frames, 16 an idle animation (where
// the screen has them), 20 not drawn every frame.
//
// One such screen runs at a time; its parts live in `ChoiceScreen`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XFilm;
struct XFilmBlock;
struct XInputNode;

constexpr int16_t kChoiceButtons = 6;  // ids 1..6
constexpr int16_t kChoiceLastArrow = 4;  // ids 1..4 are arrows
constexpr int16_t kChoiceLaunch = 5;
constexpr int16_t kChoiceBack = 6;
constexpr int16_t kChoicePictureSlots = 16;
constexpr ScreenId kChoiceBackTo = 110;

// What differs between the two screens.
struct ChoiceScreenSetup {
    int16_t launchPicture = 0;  // picture index of the launch button: cel 2 released, 3 pressed
    int16_t backPicture = 0;    // of the back button: cel 0 released, 1 pressed
    int16_t arrowCel = 0;       // a held arrow shows the arrow frames at cel id x 2 + arrowCel
    int16_t arrowVolume = 0;    // the press sound's volume on the arrows
    int16_t captionRow = 0;     // the hovered id's caption is game text row captionRow + id
    bool idleActors = false;    // whether user word A 16 runs an idle animation
    // At the launch's last cel, before its sounds change: the result and
    // what the next screen needs.
    void (*launched)() = nullptr;
};

struct ChoiceScreenState {
    const ChoiceScreenSetup* setup = nullptr;
    XFilm* film = nullptr;
    XActor* pictures[kChoicePictureSlots] = {};
    XActor* hoverFrame = nullptr;
    XActor* launchActor = nullptr;
    int16_t hovered = 0;  // the hot-spot under the pointer, cleared by each caption draw
    bool captionShown = false;  // the caption plate drawn, and not yet drawn over
    bool launching = false;
    int16_t launchCel = 0;  // the next cel of the launch
    bool launched = false;
    bool reversing = false;
    int16_t reverseFrame = 0;
};
extern ChoiceScreenState ChoiceScreen;

// A fresh state with the screen's setup.
void BeginChoiceScreen(const ChoiceScreenSetup* setup);
// The film `name` of the open `file` over the whole screen with the
// shell's palette; with `back`, the launch animation first plays
// backwards. A film that does not load ends the game naming file and
// resource.
void LoadChoiceScreenFilm(const char* file, const char* name, const ShellRecord* shell, bool back);
// Under `root`: the display node (id 0, always redrawn, a click marks it
// activated) with the screen's tick and draw, and the six hot-spots of
// mode 4 with the common feedback and the screen's tick.
void AddChoiceScreenInput(XInputNode* root, const XRect& display, const XRect (&buttons)[kChoiceButtons + 1],
                          int16_t (*displayTick)(XInputNode*, int32_t),
                          int16_t (*displayDraw)(XInputNode*, const XRect*, const XRect*, int16_t),
                          int16_t (*buttonTick)(XInputNode*, int32_t));
// The screen loop with the frame hook; then the hook cleared, the preview
// closed, the choice pictures forgotten, erase on and the cursor hidden.
// The screen's result.
ScreenId RunChoiceScreenLoop();
// The state cleared once the screen's files are closed.
void EndChoiceScreen();

// The display's pages on its counter: the high scores from `scores`, the
// preview from `preview`; at `end` the counter starts again at 0.
struct ChoiceDisplayPages {
    int16_t scores = 0, preview = 0, end = 0;
};
// Where a click on the display moves the counter from p.
int16_t NextChoicePageStart(const ChoiceDisplayPages& pages, int16_t p);
// The page (0, 1, 2) of counter p.
int16_t ChoicePageOf(const ChoiceDisplayPages& pages, int16_t p);
// One frame of the display's counter: a click moves it to the next page
// start; at the end the preview path is hidden, `wrapped` is called and the
// counter starts again at 0; at the preview page's start `previewStarts`
// loads the path and the views are enabled. The value to draw, the counter
// advanced past it.
int16_t StepChoiceDisplay(XInputNode* node, const ChoiceDisplayPages& pages, int16_t* counter, void (*wrapped)(),
                          void (*previewStarts)());
// The display's draw: the page of `shown` by its function over `r`.
using ChoicePageDraw = void (*)(const XRect& r, int16_t p);
int16_t DrawChoiceDisplay(XInputNode* node, const XRect* clip, int16_t redraw, const ChoiceDisplayPages& pages,
                          const XRect& r, int16_t shown, const ChoicePageDraw (&pageDraws)[3]);

// The launch or its backward run is playing: nothing acts.
bool ChoiceScreenBusy();
void StartChoiceLaunch();
// The cel the launch animation shows while it or its backward run plays;
// -1 otherwise.
int16_t ChoiceLaunchCelShown();
// Frames of the backward run still to play.
int16_t ChoiceReverseLeft();

// Drawing: shadowed text at (x, y), or centred in a box.
void DrawChoiceText(const char* text, int32_t x, int32_t y, int16_t colour);
void DrawChoiceTextIn(const char* text, const XRect& box, int16_t colour);
// A description page p frames in: the title, then line n from frame 8n,
// 10 pixels apart, fading in (colour 16 + 2 x age for 8 frames, then 31),
// up to the first line `line` does not give; two rules of colour 2 grow
// from the centre to 195 pixels over the first 16 frames.
void DrawChoiceDescription(const XRect& r, int32_t p, const char* title,
                           bool (*line)(char* buffer, size_t size, int16_t index));
// A high-score page q frames in: two rules of colour 2 closing in from the
// sides over 16 frames.
void DrawChoiceScoreRules(const XRect& r, int32_t q);
// Row n of a high-score page q frames in, shown from frame 4n and fading
// in over 16 frames: its three columns at the left + 4, + 64 and + 144,
// 12 pixels apart from the top + 10. False (nothing drawn) before it shows.
bool DrawChoiceScoreRow(const XRect& r, int32_t q, int16_t n, const char* first, const char* second,
                        const char* third);

// Callbacks.
int16_t ChoiceBlockHook(XFilm* film, XFilmBlock* block);
int16_t ChoiceButtonInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                          int16_t second, int16_t x, int16_t y);
int16_t ChoiceDisplayInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                           int16_t second, int16_t x, int16_t y);
int16_t ChoiceCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                          int16_t redraw);
// When the plate stops being drawn, everything is drawn again once.
void ChoiceCaptionTick(XActor* actor, int32_t frame);
void ChoiceLaunchTick(XActor* actor, int32_t frame);
void ChoiceIdleTick(XActor* actor, int32_t frame);
void ChoiceSettleTick(XActor* actor, int32_t frame);

// No screen running (tests call it first).
void ResetChoiceScreenState();
