/*
 * Keeps the flight options: a table of small values that SetOptionVariables spreads into the
 * detail, rule and volume globals, and that CurrentOptionSettings reads back, putting the default
 * in place of any out-of-range value. The options file holds one byte per option followed by the
 * brightness step; DecodeOptionsFile and EncodeOptionsFile convert it. RunOptionsScreen either
 * loads and applies the file, or runs the options page, which edits a working copy and saves and
 * applies it when the page is left. ApplyDetailPreset writes the detail globals directly, so the
 * page shows a preset's values the next time it reads them back.
 */
#include "game/flight/options.h"

#include <algorithm>

#include "game/flight/flightfile.h"
#include "game/flight/flightinput.h"
#include "game/flight/installnames.h"
#include "game/flight/safesave.h"
#include "game/flight/strings.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/mission.h"
#include "game/sound/kalix.h"
#include "pc/pc.h"

// Each option ranges from 0 to its maximum here; the three sliders go up to 16.
const std::array<uint8_t, kOptionCount> kOptionMaximum = {1, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 16, 16, 16};
const OptionSettings kDefaultOptionSettings = {{1, 2, 3, 1, 1, 1, 1, 1, 1, 0, 0, 15, 12, 15}, 0};

uint16_t ComponentSparkThreshold = 16383;
uint16_t OptionTwoWord = 4;
uint8_t BackdropOption = 1;
uint8_t SpaceDustOption = 1;
uint8_t PaletteCyclingOption = 1;
uint8_t StarPointStep = 1;
uint8_t StarCount = 50;
uint8_t CollisionDamageOption = 1;
uint8_t InvulnerabilityOption = 0;
uint8_t UnlimitedWarheadsOption = 0;
uint8_t EffectsVolume = 15;
uint8_t MusicVolume = 12;
uint8_t VoiceVolume = 15;
uint8_t EffectsUnmuted = 1;
uint8_t MusicUnmuted = 1;
uint8_t EffectsOption = 1;
uint8_t SpeechOption = 1;

// These are references: writing them writes the palette's brightness field and the display's
// detail level.
uint16_t& BrightnessFactor = FlightPalette.brightness;
uint8_t& DetailPreset = FlightDisplay.detailLevel;

namespace {

// Options 11..13 are sliders; the others show value words from their first
// word on.
constexpr int kFirstSlider = 11;
// The value word of option i is kOptionWordText + kFirstWord[i] + value. Option 1 (0..2) uses
// words 4 to 6 and option 2 (0..3) words 7 to 10; the two-valued options with first word 0 share
// words 0 and 1.
constexpr std::array<uint8_t, kFirstSlider> kFirstWord = {0, 4, 7, 0, 0, 0, 0, 2, 0, 11, 13};

// The page's four groups: their first options and colours.
constexpr int kGroupCount = 4;
// Options 0-3, 4-7, 8-10 and 11-13 form the groups; the last entry closes the final group.
constexpr std::array<int, kGroupCount + 1> kGroupStart = {0, 4, 8, 11, kOptionCount};
constexpr std::array<uint8_t, kGroupCount> kGroupColour = {80, 72, 80, 72};

constexpr uint8_t kPageBackground = 68;
constexpr uint8_t kPageText = 67;
constexpr uint8_t kSelectedRow = 70;
constexpr uint8_t kSliderFrame = 64;
constexpr uint8_t kSliderBlock = 83;

constexpr uint16_t kKeyAltB = 176;

// The factor is 256 + 64 x step. Alt+B adds a step, and 768 wraps back to 256, so the factor
// cycles from 256 through 704.
constexpr uint16_t kBrightnessBase = 256;
constexpr uint16_t kBrightnessStep = 64;
constexpr uint16_t kBrightnessWrap = 768;

// The detail presets, one column per preset.
struct DetailPresetRow {
    uint16_t sparkThreshold;
    uint16_t optionTwo;
    uint8_t starPointStep;
    uint8_t starCount;
    uint8_t backdrop;
    uint8_t spaceDust;
    uint16_t detailMode;
    uint16_t detailBias;
    uint16_t markings;
    uint8_t vertexLighting;
};
constexpr DetailPresetRow kDetailPresets[4] = {
    {4096, 1, 2, 16, 0, 0, 1, 8, 0, 0},
    {8192, 2, 1, 32, 0, 0, 1, 12, 0, 0},
    {16384, 3, 1, 44, 0, 1, 0, 16, 1, 64},
    {32767, 4, 1, 50, 1, 1, 0xFFFF, 16, 1, 64},
};

// Scans kGroupStart for the last start at or below the option. Example: option 9 lies at or past 8
// but before 11, so it is in group 2.
int GroupOf(int option) {
    int group = 0;
    while (option >= kGroupStart[static_cast<size_t>(group + 1)]) ++group;
    return group;
}

// The step of the brightness factor (256 + 64 x step).
uint8_t BrightnessStepNow() {
    // Example: a factor of 448 gives (448 - 256) >> 6 = 3. A factor below 256 gives a negative
    // step, which is clamped to 0.
    const int32_t step = (int32_t{BrightnessFactor} - kBrightnessBase) >> 6;
    return static_cast<uint8_t>(std::clamp<int32_t>(step, 0, kMaxBrightnessStep));
}

}  // namespace

OptionSettings CurrentOptionSettings() {
    // Each value undoes an assignment of SetOptionVariables. StarPointStep 2 reads as 0 and 1 as
    // 1, OptionTwoWord 4 reads as 3, and any non-zero vertex lighting reads as 1.
    const int32_t read[kOptionCount] = {
        VertexLightingSwitch != 0 ? 1 : 0,
        Wrap8(1 - int32_t{DetailMode}),
        int32_t{OptionTwoWord} - 1,
        MarkingsSwitch,
        BackdropOption,
        SpaceDustOption,
        PaletteCyclingOption,
        2 - int32_t{StarPointStep},
        CollisionDamageOption,
        InvulnerabilityOption,
        UnlimitedWarheadsOption,
        EffectsVolume,
        MusicVolume,
        VoiceVolume,
    };
    OptionSettings s;
    for (size_t i = 0; i < kOptionCount; ++i) {
        // A global set outside the table's range, for instance by a detail preset, shows as the
        // option's default.
        const bool valid = read[i] >= 0 && read[i] <= kOptionMaximum[i];
        s.values[i] = valid ? static_cast<uint8_t>(read[i]) : kDefaultOptionSettings.values[i];
    }
    s.brightnessStep = BrightnessStepNow();
    return s;
}

namespace {

// The assignments of the options table.
void SetOptionVariables(const OptionSettings& s) {
    const auto& v = s.values;
    // Vertex lighting is either 0 or 64.
    VertexLightingSwitch = static_cast<uint8_t>(v[0] * 64);
    DetailMode = Wrap16(1 - int32_t{v[1]});
    // Option 1 drives three values. 0 gives DetailMode 1, bias 8 and spark threshold 0x0FFF; 1
    // gives DetailMode 0, bias 12 and 0x1FFF; 2 gives Wrap16(-1), bias 16 and 0x3FFF.
    DetailBias = static_cast<uint16_t>(8 + 4 * v[1]);
    ComponentSparkThreshold = static_cast<uint16_t>((0x1000 << v[1]) - 1);
    OptionTwoWord = static_cast<uint16_t>(v[2] + 1);
    MarkingsSwitch = v[3];
    BackdropOption = v[4];
    SpaceDustOption = v[5];
    PaletteCyclingOption = v[6];
    StarPointStep = static_cast<uint8_t>(2 - v[7]);
    // Option 7 at 0 gives star step 2 and 25 stars; at 1 it gives step 1 and 50 stars.
    StarCount = static_cast<uint8_t>(75 - 25 * (2 - v[7]));
    CollisionDamageOption = v[8];
    InvulnerabilityOption = v[9];
    UnlimitedWarheadsOption = v[10];
    EffectsVolume = v[11];
    MusicVolume = v[12];
    VoiceVolume = v[13];
}

// The options table, then the volumes to the sound gate, the sound switches
// and the mission's record of the rule options.
void ApplyOptionSettings(const OptionSettings& s) {
    SetOptionVariables(s);
    KxSetSfxVolume(OptionVolumeLevel(EffectsVolume));
    KxSetVoiceVolume(OptionVolumeLevel(VoiceVolume));
    KxSetMusicVolume(OptionVolumeLevel(MusicVolume));
    // Effects count as unmuted while the effects or voice volume is non-zero; the sum is at most
    // 32, so it fits in a byte.
    EffectsUnmuted = static_cast<uint8_t>(EffectsVolume + VoiceVolume);
    MusicUnmuted = MusicVolume;
    // The rule options are OR-ed in and never cleared here, so once invulnerability or unlimited
    // warheads has been set, the flag stays until ResetFlightOptions.
    OptionsUsedFlag = static_cast<uint8_t>(OptionsUsedFlag | UnlimitedWarheadsOption | InvulnerabilityOption);
}

OptionSettings LoadOptionsFile() {
    FinishInterruptedSave(kOptionsFileName, kOptionsFileSize);
    FlightFile file;
    // When the file cannot be opened, the defaults are used. A short read keeps the defaults for
    // the bytes it lacks.
    if (OpenFlightInstallFile(file, kOptionsFileName, "rb", 0) == 0) return kDefaultOptionSettings;
    uint8_t bytes[kOptionsFileSize] = {};
    const size_t size = pc::fread(bytes, 1, kOptionsFileSize, file.stream);
    CloseFileChecked(file);
    return DecodeOptionsFile(bytes, size);
}

// Saved the crash-safe way, so that a stop midway keeps the file whole;
// not saved when it cannot be written.
void SaveOptionsFile(const OptionSettings& s) {
    const auto bytes = EncodeOptionsFile(s);
    SaveInstallFile(kOptionsFileName, bytes.data(), bytes.size());
}

// ------------------------------------------------------------------ the page

struct PageLayout {
    int32_t top;
    int32_t bottom;
    int32_t pitch;
};

PageLayout PageLayoutOfMode() {
    const bool large = FlightDisplay.currentMode == kFlightMode640;
    // The 640 mode lays the page out from row 51 to 436, the other modes from 21 to 182. Rows are
    // one line height plus 2 apart.
    return {large ? 51 : 21, large ? 436 : 182, FlightText.lineHeight + 2};
}

// Each group adds a 2-row gap. Example: top 21, pitch 10 and option 8 (group 2) give 21 + 80 + 4 =
// 105.
int32_t RowY(const PageLayout& layout, int option) { return layout.top + option * layout.pitch + 2 * GroupOf(option); }

void SetPageWindow() {
    SetTextWindow(2, 0, AsInt16(FlightScreen.width - 2), AsInt16(FlightScreen.height));
}

void FillGroupBoxes(const PageLayout& layout) {
    for (int g = 0; g < kGroupCount; ++g) {
        // Each box starts one row above its first option and reaches one row above the next
        // group's first option; the last box reaches the page bottom.
        const int32_t top = RowY(layout, kGroupStart[static_cast<size_t>(g)]) - 1;
        const int32_t bottom =
            g + 1 < kGroupCount ? RowY(layout, kGroupStart[static_cast<size_t>(g + 1)]) - 1 : layout.bottom;
        SetTextBackColor(kGroupColour[static_cast<size_t>(g)]);
        ActiveVideoDriver.fillRect(2, top, FlightScreen.width - 2, bottom);
    }
}

void DrawOptionRow(const PageLayout& layout, const OptionSettings& s, int option, bool selected) {
    const int16_t y = AsInt16(RowY(layout, option));
    const uint8_t value = s.values[static_cast<size_t>(option)];
    // The selected row is drawn on colour 70; the others are drawn on their group's box colour.
    SetTextBackColor(selected ? kSelectedRow : kGroupColour[static_cast<size_t>(GroupOf(option))]);
    SetTextColor(kPageText);
    SetTextPos(2, y);
    DrawFlightText(StringsFileText(static_cast<uint16_t>(kOptionNameText + option)));
    EraseToLineEnd();
    if (option >= kFirstSlider) {
        DrawOptionSlider(value, y);
        return;
    }
    const uint16_t word = static_cast<uint16_t>(kOptionWordText + kFirstWord[static_cast<size_t>(option)] + value);
    DrawFlightTextRight(StringsFileText(word));
}

uint8_t Raised(uint8_t value, int option) {
    // Raised and Lowered wrap around: raising the maximum gives 0, and lowering 0 gives the
    // maximum.
    return value >= kOptionMaximum[static_cast<size_t>(option)] ? 0 : static_cast<uint8_t>(value + 1);
}

uint8_t Lowered(uint8_t value, int option) {
    return value == 0 ? kOptionMaximum[static_cast<size_t>(option)] : static_cast<uint8_t>(value - 1);
}

int16_t RunOptionsPage() {
    SetTextClearToEol(1);
    SetTextWrap(0);
    SelectFlightFont(1);
    SetTextWindow(0, 0, AsInt16(FlightScreen.width), AsInt16(FlightScreen.height));
    SetTextBackColor(kPageBackground);
    SetTextColor(kPageText);
    OptionSettings working = CurrentOptionSettings();
    const PageLayout layout = PageLayoutOfMode();
    FillGroupBoxes(layout);
    // Rows are drawn inside the boxes' columns (the window the slider
    // leaves), so that a row looks the same on every pass.
    SetPageWindow();
    for (int i = 0; i < kOptionCount; ++i) DrawOptionRow(layout, working, i, i == 0);

    int selected = 0;
    uint16_t previousButtons = ControlButtons;
    int16_t result = 0;
    while (result == 0) {
        const uint16_t released = PollPageInput(previousButtons, true);

        const int before = selected;
        // The reference is taken before the switch, so a key changes the row that was selected
        // when the key came in.
        uint8_t& value = working.values[static_cast<size_t>(selected)];
        const bool slider = selected >= kFirstSlider;
        bool handled = true;
        switch (FlightKey) {
        // On a slider, Left and Right move the value without wrapping; on any other row they leave
        // the page.
        case kFlightKeyLeft:
            if (!slider) result = -1;
            else if (value > 0) --value;
            break;
        case kFlightKeyRight:
            if (!slider) result = 1;
            else if (value < kOptionMaximum[static_cast<size_t>(selected)]) ++value;
            break;
        case kFlightKeyUp:
        case '8': selected = selected == 0 ? kOptionCount - 1 : selected - 1; break;
        case kFlightKeyDown:
        case '2': selected = selected == kOptionCount - 1 ? 0 : selected + 1; break;
        case kFlightKeyEnter:
        case ' ':
        case '+':
        case '=': value = Raised(value, selected); break;
        case '-': value = Lowered(value, selected); break;
        case kFlightKeyEsc:
        case 'Q':
        case 'q': result = 2; break;
        case kKeyAltB:
            // Brightness changes take effect at once through the palette and are not held in the
            // working copy. The step is read from the factor when the page ends.
            BrightnessFactor = static_cast<uint16_t>(BrightnessFactor + kBrightnessStep);
            if (BrightnessFactor >= kBrightnessWrap) BrightnessFactor = kBrightnessBase;
            RefreshPalette();
            break;
        default: handled = false; break;
        }
        // A released first button selects the next row, and a released second button raises the
        // selected value with wrapping. Both are ignored once a key has ended the page.
        if (result == 0 && released == 1) {
            selected = selected == kOptionCount - 1 ? 0 : selected + 1;
            handled = true;
        } else if (result == 0 && released == 2) {
            working.values[static_cast<size_t>(selected)] = Raised(working.values[static_cast<size_t>(selected)], selected);
            handled = true;
        }
        if (result != 0) break;
        // An unrecognised key with no button release idles without redrawing.
        if (!handled) {
            pc::idle();  // nothing to do until the next tick or input
            continue;
        }
        // The old row is drawn unselected unless the selection stayed where it was; then the new
        // row is drawn selected.
        DrawOptionRow(layout, working, before, before == selected);
        if (selected != before) DrawOptionRow(layout, working, selected, true);
    }
    working.brightnessStep = BrightnessStepNow();
    // Every exit, Esc included, saves and applies the working copy.
    SaveOptionsFile(working);
    ApplyOptionSettings(working);
    return result;
}

}  // namespace

OptionSettings DecodeOptionsFile(const uint8_t* bytes, size_t size) {
    OptionSettings s = kDefaultOptionSettings;
    if (bytes == nullptr) return s;
    for (size_t i = 0; i < kOptionCount && i < size; ++i) {
        // A byte above its option's maximum keeps the default, and no byte at or beyond `size` is
        // read.
        if (bytes[i] <= kOptionMaximum[i]) s.values[i] = bytes[i];
    }
    // The brightness byte counts only when the data reaches past the option bytes, and it is
    // capped at kMaxBrightnessStep.
    if (size > kOptionCount) s.brightnessStep = std::min(bytes[kOptionCount], kMaxBrightnessStep);
    return s;
}

std::array<uint8_t, kOptionsFileSize> EncodeOptionsFile(const OptionSettings& settings) {
    std::array<uint8_t, kOptionsFileSize> bytes{};
    std::copy(settings.values.begin(), settings.values.end(), bytes.begin());
    // Any bytes after the brightness step stay 0.
    bytes[kOptionCount] = settings.brightnessStep;
    return bytes;
}

// Also puts the brightness back to step 0 and unmutes sound. The sound gate's volumes are not
// changed here.
void ResetFlightOptions() {
    SetOptionVariables(kDefaultOptionSettings);
    BrightnessFactor = kBrightnessBase;
    EffectsUnmuted = 1;
    MusicUnmuted = 1;
    EffectsOption = 1;
    SpeechOption = 1;
    OptionsUsedFlag = 0;
}

// Example: 0 stays 0, 1 gives 7, 15 gives 119 and 16 gives 127.
int32_t OptionVolumeLevel(uint8_t option) { return option == 0 ? 0 : option * 8 - 1; }

int16_t RunOptionsScreen(int16_t loadOnly) {
    if (loadOnly == 0) return RunOptionsPage();
    const OptionSettings s = LoadOptionsFile();
    // The loaded step sets the factor directly: step 3 gives 448.
    BrightnessFactor = static_cast<uint16_t>(kBrightnessBase + kBrightnessStep * s.brightnessStep);
    ApplyOptionSettings(s);
    return 0;
}

void DrawOptionSlider(uint8_t value, int16_t y) {
    // Example with a line height of 8 on a 320-wide screen: half is 4, x0 is 252 and the frame
    // spans 251 to 316. Value 16 fills blocks up to column 315, inside the frame.
    const int32_t half = FlightText.lineHeight / 2;
    const int32_t h = FlightText.lineHeight;
    const int32_t w = FlightScreen.width;
    const int32_t x0 = w - 17 * half;
    SetTextBackColor(kSliderFrame);
    ActiveVideoDriver.fillRect(x0 - 1, y + 1, w - half, y + h - 1);
    SetTextBackColor(kSliderBlock);
    for (int32_t i = 0; i < value; ++i) {
        ActiveVideoDriver.fillRect(x0 + i * half, y + 2, x0 + (i + 1) * half - 1, y + h - 2);
    }
    SetPageWindow();
}

void ApplyDetailPreset(uint8_t preset) {
    // Presets above 3 are ignored. DetailPreset is not written here, and every preset switches sun
    // lighting on.
    if (preset > 3) return;
    const DetailPresetRow& p = kDetailPresets[preset];
    ComponentSparkThreshold = p.sparkThreshold;
    OptionTwoWord = p.optionTwo;
    StarPointStep = p.starPointStep;
    StarCount = p.starCount;
    BackdropOption = p.backdrop;
    SpaceDustOption = p.spaceDust;
    DetailMode = p.detailMode;
    DetailBias = p.detailBias;
    MarkingsSwitch = p.markings;
    VertexLightingSwitch = p.vertexLighting;
    SunLightingFlag = 1;
}
