// In-flight options, options.cfg and the detail presets.
//
// Fourteen options and the screen brightness tune the flight's picture,
// rules and sound. They are kept in options.cfg in the install directory
// (15 bytes: options 0..13 in order, one byte each, then the brightness
// step 0..7), read and applied at flight start, changed on the options page
// (which applies and saves them when it is left), and partly overwritten by
// the four detail presets of the cockpit's detail key (which leave the file
// alone).
//
//  i  values  page shows    sets
//  0  0-1     words 0-1     VertexLightingSwitch = value x 64
//  1  0-2     words 4-6     DetailMode = 1 - value (1 coarse, 0 normal,
//                           0xFFFF fine); DetailBias = 8 + 4 x value;
//                           ComponentSparkThreshold = (0x1000 << value) - 1
//  2  0-3     words 7-10    OptionTwoWord = value + 1 (nothing reads it)
//  3  0-1     words 0-1     MarkingsSwitch
//  4  0-1     words 0-1     BackdropOption
//  5  0-1     words 0-1     SpaceDustOption
//  6  0-1     words 0-1     PaletteCyclingOption
//  7  0-1     words 2-3     StarPointStep = 2 - value; StarCount = 25 or 50
//  8  0-1     words 0-1     CollisionDamageOption
//  9  0-1     words 11-12   InvulnerabilityOption
// 10  0-1     words 13-14   UnlimitedWarheadsOption
// 11  0-16    slider        EffectsVolume
// 12  0-16    slider        MusicVolume
// 13  0-16    slider        VoiceVolume
//
// Option names are strings-file texts 485..498, value words 499..513.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/render/model.h"
#include "game/render/shape.h"

constexpr int kOptionCount = 14;
constexpr size_t kOptionsFileSize = 15;
constexpr uint8_t kMaxBrightnessStep = 7;
constexpr uint16_t kOptionNameText = 485;
constexpr uint16_t kOptionWordText = 499;

// The option values and the brightness step as options.cfg holds them.
struct OptionSettings {
    std::array<uint8_t, kOptionCount> values{};
    uint8_t brightnessStep = 0;
    bool operator==(const OptionSettings&) const = default;
};

// The highest value of each option, and the defaults (when options.cfg
// cannot be opened).
extern const std::array<uint8_t, kOptionCount> kOptionMaximum;
extern const OptionSettings kDefaultOptionSettings;

// The settings of the first 15 bytes of `bytes` (fewer when the file is
// shorter): a byte outside its option's range, or missing, gives that
// option's default; the step is clamped to 7 (a missing step is 0).
OptionSettings DecodeOptionsFile(const uint8_t* bytes, size_t size);
std::array<uint8_t, kOptionsFileSize> EncodeOptionsFile(const OptionSettings& settings);

// ------------------------------------------------------------------ what the options set

// Read by the renderer and the simulation; the values below are those the
// default settings give. The detail words (DetailMode, DetailBias) are the
// shape module's, the two model switches (MarkingsSwitch,
// VertexLightingSwitch) the model renderer's.
extern uint16_t ComponentSparkThreshold;  // chance out of 65536 of a component spark
extern uint16_t OptionTwoWord;
extern uint8_t BackdropOption;
extern uint8_t SpaceDustOption;
extern uint8_t PaletteCyclingOption;  // palette entries 248..250 stepped by the timer
// 1: the star field visits every grid point; 2: every second one.
extern uint8_t StarPointStep;
extern uint8_t StarCount;  // streak records of the hyperspace sequence
extern uint8_t CollisionDamageOption;
extern uint8_t InvulnerabilityOption;
extern uint8_t UnlimitedWarheadsOption;
extern uint8_t EffectsVolume;  // 0..16
extern uint8_t MusicVolume;
extern uint8_t VoiceVolume;
// The sound switches of the cockpit keys: nonzero while the groups play at
// their option volumes.
extern uint8_t EffectsUnmuted;
extern uint8_t MusicUnmuted;
// The effects and speech option bytes that the sound code and films also
// carry (with either at 0 the flight's effects, respectively speech, stay
// silent) are not on the page: they stay 1 and the page leaves them alone;
// the volume sliders do the muting.
extern uint8_t EffectsOption;
extern uint8_t SpeechOption;

// The palette's brightness word (256 + 64 x step, 256..704) and the detail
// preset (0..3; the driver selection sets 3 at flight start), kept in the
// video driver's records.
extern uint16_t& BrightnessFactor;
extern uint8_t& DetailPreset;

// The option variables of program start: the defaults applied (without the
// sound calls), brightness 256, both sound switches on, no rule option used.
void ResetFlightOptions();

// The settings as the option variables hold them now (what the page shows):
// a variable outside its option's range (a film can set them) gives the
// default; the step of the brightness factor.
OptionSettings CurrentOptionSettings();

// A volume option (0..16) as the sound gate's level: option x 8 - 1, 0 for 0.
int32_t OptionVolumeLevel(uint8_t option);

// With loadOnly nonzero: reads options.cfg (or takes the defaults) and
// applies it; returns 0. With 0: the options page; applies and saves the
// values on leaving (through the crash-safe save of game/flight/safesave.h)
// and returns -1 (previous page), 1 (next page) or 2 (leave the pages).
int16_t RunOptionsScreen(int16_t loadOnly);
// The slider of a volume option on the row at y.
void DrawOptionSlider(uint8_t value, int16_t y);
// The picture settings of preset 0..3 (any other does nothing); the file
// and the other options are left alone.
void ApplyDetailPreset(uint8_t preset);
