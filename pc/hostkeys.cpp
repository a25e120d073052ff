/*
 * Translates the host's key usage codes into set 1 scan codes. Letters go through a table, digits
 * and F1 to F10 through consecutive ranges, and every other key is listed one by one. Extended
 * keys carry their E0 prefix in the high byte, for example E048h for Up; keys without an entry
 * give 0.
 */
#include "pc/hostkeys.h"

namespace pc {

int32_t hostKeySet1Code(int32_t sc) {
    static const uint8_t kLetters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
    };
    // Letter scan codes follow the rows of the PC keyboard, not the alphabet, so a table is
    // needed: A gives 1Eh, Q gives 10h.
    if (sc >= kUsageA && sc <= kUsageZ) return kLetters[sc - kUsageA];
    // The usage range runs 1 to 9 and then 0, as the keyboard row does, so 1 gives 02h and 0 gives
    // 0Bh.
    if (sc >= kUsageDigit1 && sc <= kUsageDigit0) return 0x02 + (sc - kUsageDigit1);
    // F1 to F10 give 3Bh to 44h; F11 and F12 lie elsewhere (57h, 58h) and are listed below.
    if (sc >= kUsageF1 && sc <= kUsageF10) return 0x3B + (sc - kUsageF1);
    switch (sc) {
    case kUsageReturn: return 0x1C;
    case kUsageEscape: return 0x01;
    case kUsageBackspace: return 0x0E;
    case kUsageTab: return 0x0F;
    case kUsageSpace: return 0x39;
    case kUsageMinus: return 0x0C;
    case kUsageEquals: return 0x0D;
    case kUsageLeftbracket: return 0x1A;
    case kUsageRightbracket: return 0x1B;
    case kUsageBackslash: return 0x2B;
    // The non-US hash key reports the same code as backslash, 2Bh.
    case kUsageNonushash: return 0x2B;
    case kUsageSemicolon: return 0x27;
    case kUsageApostrophe: return 0x28;
    case kUsageGrave: return 0x29;
    case kUsageComma: return 0x33;
    case kUsagePeriod: return 0x34;
    case kUsageSlash: return 0x35;
    case kUsageNonusbackslash: return 0x56;
    case kUsageCapslock: return 0x3A;
    case kUsageF11: return 0x57;
    case kUsageF12: return 0x58;
    case kUsagePrintscreen: return 0xE037;
    case kUsageScrolllock: return 0x46;
    case kUsageInsert: return 0xE052;
    case kUsageHome: return 0xE047;
    case kUsagePageup: return 0xE049;
    case kUsageDelete: return 0xE053;
    case kUsageEnd: return 0xE04F;
    case kUsagePagedown: return 0xE051;
    case kUsageRight: return 0xE04D;
    case kUsageLeft: return 0xE04B;
    case kUsageDown: return 0xE050;
    case kUsageUp: return 0xE048;
    case kUsageNumlockclear: return 0x45;
    case kUsageKpDivide: return 0xE035;
    case kUsageKpMultiply: return 0x37;
    case kUsageKpMinus: return 0x4A;
    case kUsageKpPlus: return 0x4E;
    case kUsageKpEnter: return 0xE01C;
    case kUsageKp1: return 0x4F;
    case kUsageKp2: return 0x50;
    case kUsageKp3: return 0x51;
    case kUsageKp4: return 0x4B;
    case kUsageKp5: return 0x4C;
    case kUsageKp6: return 0x4D;
    case kUsageKp7: return 0x47;
    case kUsageKp8: return 0x48;
    case kUsageKp9: return 0x49;
    case kUsageKp0: return 0x52;
    case kUsageKpPeriod: return 0x53;
    case kUsageApplication: return 0xE05D;
    case kUsageLctrl: return 0x1D;
    case kUsageLshift: return 0x2A;
    case kUsageLalt: return 0x38;
    case kUsageLgui: return 0xE05B;
    case kUsageRctrl: return 0xE01D;
    case kUsageRshift: return 0x36;
    case kUsageRalt: return 0xE038;
    case kUsageRgui: return 0xE05C;
    // 0 is the code of no listed key, so it tells the caller that the key has no mapping.
    default: return 0;
    }
}

}  // namespace pc
