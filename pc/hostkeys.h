// Host keys by position to the PC's keys: a host key is its USB usage
// (keyboard page 07h), which is also what SDL's scan codes number; the PC's
// key is its set-1 make code, 0xE0nn for the extended keys. Kept apart from
// the window back end so that the mapping can be checked without a window.
#pragma once

#include <cstdint>

namespace pc {

// The USB usages the mapping knows.
enum : int32_t {
    kUsageA = 4,
    kUsageZ = 29,
    kUsageDigit1 = 30,
    kUsageDigit0 = 39,
    kUsageReturn = 40,
    kUsageEscape = 41,
    kUsageBackspace = 42,
    kUsageTab = 43,
    kUsageSpace = 44,
    kUsageMinus = 45,
    kUsageEquals = 46,
    kUsageLeftbracket = 47,
    kUsageRightbracket = 48,
    kUsageBackslash = 49,
    kUsageNonushash = 50,
    kUsageSemicolon = 51,
    kUsageApostrophe = 52,
    kUsageGrave = 53,
    kUsageComma = 54,
    kUsagePeriod = 55,
    kUsageSlash = 56,
    kUsageCapslock = 57,
    kUsageF1 = 58,
    kUsageF10 = 67,
    kUsageF11 = 68,
    kUsageF12 = 69,
    kUsagePrintscreen = 70,
    kUsageScrolllock = 71,
    kUsageInsert = 73,
    kUsageHome = 74,
    kUsagePageup = 75,
    kUsageDelete = 76,
    kUsageEnd = 77,
    kUsagePagedown = 78,
    kUsageRight = 79,
    kUsageLeft = 80,
    kUsageDown = 81,
    kUsageUp = 82,
    kUsageNumlockclear = 83,
    kUsageKpDivide = 84,
    kUsageKpMultiply = 85,
    kUsageKpMinus = 86,
    kUsageKpPlus = 87,
    kUsageKpEnter = 88,
    kUsageKp1 = 89,
    kUsageKp2 = 90,
    kUsageKp3 = 91,
    kUsageKp4 = 92,
    kUsageKp5 = 93,
    kUsageKp6 = 94,
    kUsageKp7 = 95,
    kUsageKp8 = 96,
    kUsageKp9 = 97,
    kUsageKp0 = 98,
    kUsageKpPeriod = 99,
    kUsageNonusbackslash = 100,
    kUsageApplication = 101,
    kUsageLctrl = 224,
    kUsageLshift = 225,
    kUsageLalt = 226,
    kUsageLgui = 227,
    kUsageRctrl = 228,
    kUsageRshift = 229,
    kUsageRalt = 230,
    kUsageRgui = 231,
};

// The set-1 code of a host key; 0 for a key the PC does not have.
int32_t hostKeySet1Code(int32_t usage);

}  // namespace pc
