#include "pc/keyboard.h"

#include "pc/machine.h"

namespace pc {

namespace {

// BIOS data area offsets (from 0040:0000).
constexpr uint32_t kBda = 0x400;
constexpr uint32_t kFlags = 0x17;        // shift and lock state
constexpr uint32_t kFlags2 = 0x18;       // keys held
constexpr uint32_t kBreakFlag = 0x71;    // bit 7: Ctrl+Break was pressed
constexpr uint32_t kFlags3 = 0x96;       // bit 1 E0 seen, bit 2 right Ctrl, bit 3 right Alt, bit 4 enhanced
constexpr uint32_t kHead = 0x1A;
constexpr uint32_t kTail = 0x1C;
constexpr uint16_t kQueueStart = 0x1E;
constexpr uint16_t kQueueEnd = 0x3E;

enum : uint8_t {
    kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08,
    kScrollOn = 0x10, kNumOn = 0x20, kCapsOn = 0x40, kInsertOn = 0x80,
};
enum : uint8_t {  // 0040:0018
    kLeftCtrlHeld = 0x01, kLeftAltHeld = 0x02, kSysReqHeld = 0x04,
    kScrollHeld = 0x10, kNumHeld = 0x20, kCapsHeld = 0x40, kInsertHeld = 0x80,
};
enum : uint8_t {  // 0040:0096
    kE0Seen = 0x02, kRightCtrlHeld = 0x04, kRightAltHeld = 0x08, kEnhanced = 0x10,
};

// The words a key gives: plain, with Shift, with Ctrl, with Alt; 0 for none.
struct KeyWords {
    uint16_t normal, shift, ctrl, alt;
};

// Set-1 codes 0x00..0x58 without prefix (modifier and lock keys give none).
constexpr KeyWords kKeys[0x59] = {
    {0, 0, 0, 0},                                  // 00
    {0x011B, 0x011B, 0x011B, 0x0100},              // 01 Esc
    {0x0231, 0x0221, 0, 0x7800},                   // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},              // 03 2 @
    {0x0433, 0x0423, 0, 0x7A00},                   // 04 3 #
    {0x0534, 0x0524, 0, 0x7B00},                   // 05 4 $
    {0x0635, 0x0625, 0, 0x7C00},                   // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},              // 07 6 ^
    {0x0837, 0x0826, 0, 0x7E00},                   // 08 7 &
    {0x0938, 0x092A, 0, 0x7F00},                   // 09 8 *
    {0x0A39, 0x0A28, 0, 0x8000},                   // 0A 9 (
    {0x0B30, 0x0B29, 0, 0x8100},                   // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},              // 0C - _
    {0x0D3D, 0x0D2B, 0, 0x8300},                   // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},              // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},              // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},              // 10 q
    {0x1177, 0x1157, 0x1117, 0x1100},              // 11 w
    {0x1265, 0x1245, 0x1205, 0x1200},              // 12 e
    {0x1372, 0x1352, 0x1312, 0x1300},              // 13 r
    {0x1474, 0x1454, 0x1414, 0x1400},              // 14 t
    {0x1579, 0x1559, 0x1519, 0x1500},              // 15 y
    {0x1675, 0x1655, 0x1615, 0x1600},              // 16 u
    {0x1769, 0x1749, 0x1709, 0x1700},              // 17 i
    {0x186F, 0x184F, 0x180F, 0x1800},              // 18 o
    {0x1970, 0x1950, 0x1910, 0x1900},              // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},              // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},              // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},              // 1C Enter
    {0, 0, 0, 0},                                  // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},              // 1E a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},              // 1F s
    {0x2064, 0x2044, 0x2004, 0x2000},              // 20 d
    {0x2166, 0x2146, 0x2106, 0x2100},              // 21 f
    {0x2267, 0x2247, 0x2207, 0x2200},              // 22 g
    {0x2368, 0x2348, 0x2308, 0x2300},              // 23 h
    {0x246A, 0x244A, 0x240A, 0x2400},              // 24 j
    {0x256B, 0x254B, 0x250B, 0x2500},              // 25 k
    {0x266C, 0x264C, 0x260C, 0x2600},              // 26 l
    {0x273B, 0x273A, 0, 0x2700},                   // 27 ; :
    {0x2827, 0x2822, 0, 0x2800},                   // 28 ' "
    {0x2960, 0x297E, 0, 0x2900},                   // 29 ` ~
    {0, 0, 0, 0},                                  // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},              // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},              // 2C z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},              // 2D x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},              // 2E c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},              // 2F v
    {0x3062, 0x3042, 0x3002, 0x3000},              // 30 b
    {0x316E, 0x314E, 0x310E, 0x3100},              // 31 n
    {0x326D, 0x324D, 0x320D, 0x3200},              // 32 m
    {0x332C, 0x333C, 0, 0x3300},                   // 33 , <
    {0x342E, 0x343E, 0, 0x3400},                   // 34 . >
    {0x352F, 0x353F, 0, 0x3500},                   // 35 / ?
    {0, 0, 0, 0},                                  // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},              // 37 keypad *
    {0, 0, 0, 0},                                  // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},              // 39 Space
    {0, 0, 0, 0},                                  // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},              // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},              // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},              // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},              // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},              // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},              // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},              // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},              // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},              // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},              // 44 F10
    {0, 0, 0, 0},                                  // 45 Num Lock
    {0, 0, 0, 0},                                  // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},                   // 47 keypad Home 7
    {0x4800, 0x4838, 0x8D00, 0},                   // 48 keypad Up 8
    {0x4900, 0x4939, 0x8400, 0},                   // 49 keypad PgUp 9
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},              // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, 0},                   // 4B keypad Left 4
    {0x4C00, 0x4C35, 0x8F00, 0},                   // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, 0},                   // 4D keypad Right 6
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},              // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, 0},                   // 4F keypad End 1
    {0x5000, 0x5032, 0x9100, 0},                   // 50 keypad Down 2
    {0x5100, 0x5133, 0x7600, 0},                   // 51 keypad PgDn 3
    {0x5200, 0x5230, 0x9200, 0},                   // 52 keypad Ins 0
    {0x5300, 0x532E, 0x9300, 0},                   // 53 keypad Del .
    {0, 0, 0, 0},                                  // 54 SysReq
    {0, 0, 0, 0},                                  // 55
    {0, 0, 0, 0},                                  // 56
    {0x8500, 0x8700, 0x8900, 0x8B00},              // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},              // 58 F12
};

// The grey keys of the enhanced keyboard (E0 prefix).
struct ExtendedKey {
    uint8_t code;
    KeyWords words;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {0x1C, {0xE00D, 0xE00D, 0xE00A, 0xA600}},  // keypad Enter
    {0x35, {0xE02F, 0xE02F, 0x9500, 0xA400}},  // keypad /
    {0x47, {0x47E0, 0x47E0, 0x77E0, 0x9700}},  // Home
    {0x48, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},  // Up
    {0x49, {0x49E0, 0x49E0, 0x84E0, 0x9900}},  // PgUp
    {0x4B, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},  // Left
    {0x4D, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},  // Right
    {0x4F, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},  // End
    {0x50, {0x50E0, 0x50E0, 0x91E0, 0xA000}},  // Down
    {0x51, {0x51E0, 0x51E0, 0x76E0, 0xA100}},  // PgDn
    {0x52, {0x52E0, 0x52E0, 0x92E0, 0xA200}},  // Insert
    {0x53, {0x53E0, 0x53E0, 0x93E0, 0xA300}},  // Delete
};

bool isKeypadNavigation(uint8_t scan) { return scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E; }

uint16_t pick(const KeyWords& w, uint8_t flags) {
    if (flags & kAlt) return w.alt;
    if (flags & kCtrl) return w.ctrl;
    return (flags & (kLeftShift | kRightShift)) ? w.shift : w.normal;
}

// The word of a make code under the flags, 0 for none.
uint16_t translate(uint8_t scan, bool extended, uint8_t flags) {
    if (extended) {
        for (const ExtendedKey& k : kExtendedKeys)
            if (k.code == scan) return pick(k.words, flags);
        return 0;
    }
    if (scan >= sizeof(kKeys) / sizeof(kKeys[0])) return 0;
    const KeyWords& w = kKeys[scan];
    if (flags & (kAlt | kCtrl)) return pick(w, flags);
    bool shift = (flags & (kLeftShift | kRightShift)) != 0;
    uint8_t ch = static_cast<uint8_t>(w.normal);
    if (isKeypadNavigation(scan)) shift = shift != ((flags & kNumOn) != 0);
    else if (ch >= 'a' && ch <= 'z') shift = shift != ((flags & kCapsOn) != 0);
    return shift ? w.shift : w.normal;
}

// Whether a code names a key: 0x01..0x7F, or 0xE001..0xE07F.
bool validKey(int32_t code) {
    int32_t low = code & 0x7F;
    return low != 0 && (code == low || code == (0xE000 | low));
}

int keyIndex(int32_t code) { return (code & 0x7F) | ((code & 0xE000) ? 0x80 : 0); }

}  // namespace

Keyboard::Keyboard(Machine& machine) : machine_(machine) {
    uint8_t* bda = machine_.linear(kBda, 0x100);
    bda[kHead] = kQueueStart;
    bda[kTail] = kQueueStart;
    bda[0x80] = kQueueStart;  // queue start and end offsets, as the BIOS keeps them
    bda[0x82] = kQueueEnd;
    bda[kFlags3] = kEnhanced;
}

// ------------------------------------------------------------------ controller

uint8_t Keyboard::inp(uint16_t port) {
    if (port == 0x60) {
        outputFull_ = false;
        return data_;
    }
    // 0x64: status, keyboard not inhibited (bit 4), system flag (bit 2).
    return static_cast<uint8_t>(0x14 | (outputFull_ ? 0x01 : 0x00));
}

// Commands to the keyboard and the controller are not modelled.
void Keyboard::outp(uint16_t, uint8_t) {}

void Keyboard::beforeInterrupt() {
    if (codes_.empty()) return;
    data_ = codes_.front();
    codes_.pop_front();
    outputFull_ = true;
}

void Keyboard::sendCode(int32_t code, bool make) {
    bool extended = (code & 0xE000) != 0;
    size_t bytes = extended ? 2 : 1;
    if (codes_.size() + bytes > kMaxQueuedCodes) return;  // the keyboard's buffer overflows
    if (extended) {
        codes_.push_back(0xE0);
        machine_.pic.raise(1);
    }
    codes_.push_back(static_cast<uint8_t>((code & 0x7F) | (make ? 0x00 : 0x80)));
    machine_.pic.raise(1);
}

void Keyboard::press(int32_t code) {
    if (!validKey(code)) return;
    bool& held = held_[keyIndex(code)];
    if (held) return;
    held = true;
    sendCode(code, true);
    repeatCode_ = code;
    repeatDue_ = machine_.now() + kRepeatDelay;
}

void Keyboard::release(int32_t code) {
    if (!validKey(code)) return;
    bool& held = held_[keyIndex(code)];
    if (!held) return;
    held = false;
    sendCode(code, false);
    if (repeatCode_ == code) {
        repeatCode_ = 0;
        repeatDue_ = kNever;
    }
}

void Keyboard::type(const std::string& text) {
    for (char c : text) {
        uint8_t ch = static_cast<uint8_t>(c);
        int32_t code = 0;
        bool shifted = false;
        for (uint8_t scan = 1; scan < sizeof(kKeys) / sizeof(kKeys[0]) && code == 0; ++scan) {
            if (isKeypadNavigation(scan) || scan == 0x37 || scan == 0x4A || scan == 0x4E) continue;
            if (static_cast<uint8_t>(kKeys[scan].normal) == ch && ch != 0) {
                code = scan;
            } else if (static_cast<uint8_t>(kKeys[scan].shift) == ch && ch != 0) {
                code = scan;
                shifted = true;
            }
        }
        if (code == 0) continue;
        bool addShift = shifted && !held_[0x2A] && !held_[0x36];
        if (addShift) press(0x2A);
        press(code);
        release(code);
        if (addShift) release(0x2A);
    }
}

void Keyboard::scriptEvent(const ScriptEvent& event) {
    switch (event.kind) {
    case ScriptKind::KeyDown: press(event.a); break;
    case ScriptKind::KeyUp: release(event.a); break;
    case ScriptKind::KeyPress:
        press(event.a);
        release(event.a);
        break;
    case ScriptKind::Type: type(event.text); break;
    default: break;
    }
}

void Keyboard::hostKey(int32_t code, bool down) {
    if (down) press(code);
    else release(code);
}

int64_t Keyboard::nextEvent() const { return repeatDue_; }

void Keyboard::update(int64_t now) {
    while (repeatDue_ <= now) {
        sendCode(repeatCode_, true);
        repeatDue_ += kRepeatPeriod;
    }
}

// ------------------------------------------------------------------ BIOS

void Keyboard::biosHandler(Regs&) {
    Machine& m = Machine::current();
    Keyboard& k = m.keyboard();
    k.biosScanCode(m.inp(0x60));
    m.pic.endOfInterrupt();
}

void Keyboard::biosScanCode(uint8_t code) {
    uint8_t* bda = machine_.linear(kBda, 0x100);
    uint8_t& flags = bda[kFlags];
    uint8_t& held = bda[kFlags2];
    uint8_t& flags3 = bda[kFlags3];
    if (biosSkip_ > 0) {
        --biosSkip_;
        return;
    }
    if (code == 0xE1) {  // Pause: E1 1D 45 (E1 9D C5 on release)
        biosSkip_ = 2;
        return;
    }
    if (code == 0xE0) {
        flags3 |= kE0Seen;
        return;
    }
    bool extended = (flags3 & kE0Seen) != 0;
    flags3 &= static_cast<uint8_t>(~kE0Seen);
    if (code == 0x00 || code == 0xFA || code == 0xFE || code == 0xFF) return;  // overrun, acknowledge, resend
    bool make = (code & 0x80) == 0;
    uint8_t scan = code & 0x7F;

    auto setBit = [](uint8_t& byte, uint8_t bit, bool on) {
        byte = static_cast<uint8_t>(on ? (byte | bit) : (byte & ~bit));
    };
    auto toggleLock = [&](uint8_t activeBit, uint8_t heldBit) {
        if (make && !(held & heldBit)) flags ^= activeBit;
        setBit(held, heldBit, make);
    };

    switch (scan) {
    case 0x2A:  // left Shift (with E0: the enhanced keyboard's fake shift)
        if (!extended) setBit(flags, kLeftShift, make);
        return;
    case 0x36:
        if (!extended) setBit(flags, kRightShift, make);
        return;
    case 0x1D:
        if (extended) setBit(flags3, kRightCtrlHeld, make);
        else setBit(held, kLeftCtrlHeld, make);
        setBit(flags, kCtrl, make || (held & kLeftCtrlHeld) || (flags3 & kRightCtrlHeld));
        return;
    case 0x38:
        if (extended) setBit(flags3, kRightAltHeld, make);
        else setBit(held, kLeftAltHeld, make);
        setBit(flags, kAlt, make || (held & kLeftAltHeld) || (flags3 & kRightAltHeld));
        return;
    case 0x3A: toggleLock(kCapsOn, kCapsHeld); return;
    case 0x45: toggleLock(kNumOn, kNumHeld); return;
    case 0x46:
        if (make && (extended || (flags & kCtrl))) {
            ctrlBreak();
            return;
        }
        if (!extended) toggleLock(kScrollOn, kScrollHeld);
        return;
    case 0x54:  // SysReq (Alt+Print Screen)
        if (!extended) setBit(held, kSysReqHeld, make);
        return;
    default: break;
    }
    // Insert toggles its flag where it acts as Insert (not as the keypad 0).
    if (scan == 0x52 && !(flags & kAlt)) {
        bool asDigit = !extended && !(flags & kCtrl) &&
                       (((flags & (kLeftShift | kRightShift)) != 0) != ((flags & kNumOn) != 0));
        if (!asDigit) {
            if (make && !(held & kInsertHeld)) flags ^= kInsertOn;
            setBit(held, kInsertHeld, make);
        }
    }
    if (!make) return;
    uint16_t word = translate(scan, extended, flags);
    if (word != 0) queuePut(word);
}

void Keyboard::ctrlBreak() {
    uint8_t* bda = machine_.linear(kBda, 0x100);
    queueClear();
    bda[kBreakFlag] |= 0x80;
    Handler h = machine_.vector(0x1B);
    if (h != nullptr) {
        Regs regs;
        h(regs);
    }
    queuePut(0x0000);
}

// The queue lives in the BIOS data area, where programs may look at it (or
// clear it by setting the head to the tail). Offsets a program left out of
// the queue's range or odd count as an empty queue.
namespace {
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
bool validOffset(uint16_t o) { return o >= kQueueStart && o < kQueueEnd && (o & 1) == 0; }
uint16_t nextOffset(uint16_t o) { return static_cast<uint16_t>(o + 2 >= kQueueEnd ? kQueueStart : o + 2); }
}  // namespace

void Keyboard::queueClear() {
    uint8_t* bda = machine_.linear(kBda, 0x100);
    put16(bda + kHead, kQueueStart);
    put16(bda + kTail, kQueueStart);
}

bool Keyboard::queuePut(uint16_t word) {
    uint8_t* bda = machine_.linear(kBda, 0x100);
    uint16_t head = get16(bda + kHead), tail = get16(bda + kTail);
    if (!validOffset(head) || !validOffset(tail)) {
        queueClear();
        head = tail = kQueueStart;
    }
    uint16_t next = nextOffset(tail);
    if (next == head) return false;  // full: the BIOS beeps and drops the key
    put16(bda + tail, word);
    put16(bda + kTail, next);
    return true;
}

bool Keyboard::queuePeek(uint16_t& word) {
    uint8_t* bda = machine_.linear(kBda, 0x100);
    uint16_t head = get16(bda + kHead), tail = get16(bda + kTail);
    if (!validOffset(head) || !validOffset(tail)) {
        queueClear();
        return false;
    }
    if (head == tail) return false;
    word = get16(bda + head);
    return true;
}

bool Keyboard::queueGet(uint16_t& word) {
    if (!queuePeek(word)) return false;
    uint8_t* bda = machine_.linear(kBda, 0x100);
    put16(bda + kHead, nextOffset(get16(bda + kHead)));
    return true;
}

uint16_t Keyboard::waitKey() {
    uint16_t word = 0;
    if (queueGet(word)) return word;
    bool wasEnabled = machine_.interruptsEnabled();
    machine_.enable();
    while (!queueGet(word)) machine_.idle();
    if (!wasEnabled) machine_.disable();
    return word;
}

namespace {
// The word as int 16h 00h/01h give it: no E0 marks of the grey keys.
uint16_t compatible(uint16_t word) {
    uint8_t ch = static_cast<uint8_t>(word), scan = static_cast<uint8_t>(word >> 8);
    if (scan == 0xE0) scan = (ch == 0x0D || ch == 0x0A) ? 0x1C : 0x35;
    else if (ch == 0xE0 && scan != 0) ch = 0;
    return static_cast<uint16_t>(ch | (scan << 8));
}
}  // namespace

void Keyboard::int16(Regs& regs) {
    const uint8_t* bda = machine_.linear(kBda, 0x100);
    switch (regs.ah()) {
    case 0x00:
    case 0x10: {
        uint16_t word = waitKey();
        regs.setAx(regs.ah() == 0x00 ? compatible(word) : word);
        return;
    }
    case 0x01:
    case 0x11: {
        uint16_t word = 0;
        bool waiting = queuePeek(word);
        regs.flags = static_cast<uint16_t>(waiting ? (regs.flags & ~0x40u) : (regs.flags | 0x40u));
        if (waiting) regs.setAx(regs.ah() == 0x01 ? compatible(word) : word);
        return;
    }
    case 0x02: regs.setAl(bda[kFlags]); return;
    case 0x12: {
        uint8_t held = bda[kFlags2], flags3 = bda[kFlags3];
        uint8_t ah = static_cast<uint8_t>((held & (kLeftCtrlHeld | kLeftAltHeld)) |
                                          ((flags3 & kRightCtrlHeld) ? 0x04 : 0) |
                                          ((flags3 & kRightAltHeld) ? 0x08 : 0) |
                                          (held & (kScrollHeld | kNumHeld | kCapsHeld)) |
                                          ((held & kSysReqHeld) ? 0x80 : 0));
        regs.setAl(bda[kFlags]);
        regs.setAh(ah);
        return;
    }
    default: return;
    }
}

// ------------------------------------------------------------------ DOS

void Keyboard::callCtrlC(Regs& regs) {
    Handler h = machine_.vector(0x23);
    if (h == nullptr) return;
    Regs copy = regs;
    h(copy);
}

// A Ctrl-C (or the Ctrl+Break word) at the front of the queue: taken out,
// and vector 23h called.
bool Keyboard::takeCtrlC(Regs& regs) {
    uint16_t word = 0;
    if (!queuePeek(word)) return false;
    if (word != 0x0000 && static_cast<uint8_t>(word) != 0x03) return false;
    queueGet(word);
    callCtrlC(regs);
    return true;
}

void Keyboard::dosInput(Regs& regs) {
    if (regs.ah() == 0x0B) {
        if (dosPendingScan_ < 0) {
            while (takeCtrlC(regs)) {
            }
        }
        uint16_t word = 0;
        regs.setAl(dosPendingScan_ >= 0 || queuePeek(word) ? 0xFF : 0x00);
        return;
    }
    // 08h: read without echo.
    if (dosPendingScan_ >= 0) {
        regs.setAl(static_cast<uint8_t>(dosPendingScan_));
        dosPendingScan_ = -1;
        return;
    }
    for (;;) {
        uint16_t word = waitKey();
        if (word == 0x0000 || static_cast<uint8_t>(word) == 0x03) {
            callCtrlC(regs);
            continue;
        }
        word = compatible(word);
        uint8_t ch = static_cast<uint8_t>(word);
        if (ch == 0) dosPendingScan_ = word >> 8;
        regs.setAl(ch);
        return;
    }
}

}  // namespace pc
