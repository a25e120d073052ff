// XTEXT: loading TEXT resources from one container and walking their
// groups and strings within the group lengths and the handle.
#include "lib/present/xtext.h"

#include <algorithm>
#include <cstdio>

#include "lib/platform/lebytes.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"

namespace {

const char* const kModule = "XTEXT.C";

// The handle locked for one walk.
class Walk {
public:
    explicit Walk(XHandle text) : text_(text) {
        if (!XLIB_OK(kModule, XERR_HANDLE, text != 0)) return;
        XLIB_CHECK3(kModule, XERR_HANDLE, XMemHdlIsValid(text));
        size_ = XMemHdlSize(text);
        bytes_ = static_cast<const uint8_t*>(XMemHdlLock(text));
        if (bytes_ == nullptr) size_ = 0;
    }
    ~Walk() {
        if (bytes_ != nullptr) XMemHdlUnlock(text_);
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    uint16_t Word(int32_t at) const {
        return at >= 0 && at + 2 <= size_ ? LeU16(bytes_ + at) : 0;
    }
    uint16_t GroupCount() const { return Word(0); }

    // The string data of a group, [begin, end): empty for a group past the
    // count or the data.
    void Group(int16_t group, int32_t* begin, int32_t* end) const {
        *begin = *end = 0;
        if (group < 0 || group >= GroupCount()) return;
        int32_t at = 2;
        for (int16_t g = 0; g < group; ++g) {
            if (at + 2 > size_) return;
            at += 2 + Word(at);
        }
        if (at + 2 > size_) return;
        *begin = at + 2;
        *end = std::min(*begin + Word(at), size_);
    }
    // The end of the string at `at` (its terminator, or the group's end).
    int32_t StringEnd(int32_t at, int32_t end) const {
        while (at < end && bytes_[at] != 0) ++at;
        return at;
    }
    const uint8_t* At(int32_t at) const { return bytes_ + at; }

private:
    XHandle text_;
    const uint8_t* bytes_ = nullptr;
    int32_t size_ = 0;
};

}  // namespace

XHandle XTextLoad(XResFile* file, const char* name) {
    if (!XLIB_OK(kModule, XERR_POINTER, file != nullptr) ||
        !XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0'))
        return 0;
    // This container's data, not that of a later one holding the name too.
    int32_t position = 0, size = 0;
    if (XResLocate(file, XTEXT_TYPE_TEXT, name, &position, &size) == 0 || size < 2 ||
        int64_t{position} + size > file->fileSize)
        return 0;
    pc::File* stream = XResFileOpenStream(file->path);
    if (stream == nullptr) return 0;
    XHandle text = 0;
    if (XResFileSeekStream(stream, position, SEEK_SET) != 0) {
        // Zero-filled: what the handle holds past the data reads as empty
        // groups and strings.
        text = XMemHdlAllocZero(size, XMEM_TYPE_ANY);
        if (text != 0) {
            const int16_t read = XResStreamRead(stream, XMemHdlLock(text), size);
            XMemHdlUnlock(text);
            if (read == 0) {
                XMemHdlFree(text);
                text = 0;
            }
        }
    }
    XResFileCloseStream(stream);
    return text;
}

void XTextFree(XHandle text) {
    if (text != 0) XMemHdlFree(text);
}

uint16_t XTextGetGroupCount(XHandle text) {
    const Walk walk(text);
    return walk.GroupCount();
}

int16_t XTextCountStrings(XHandle text, int16_t group) {
    const Walk walk(text);
    int32_t at = 0, end = 0;
    walk.Group(group, &at, &end);
    int16_t count = 0;
    while (at < end && *walk.At(at) != 0 && count < INT16_MAX) {
        ++count;
        at = walk.StringEnd(at, end) + 1;
    }
    return count;
}

void XTextGetString(XHandle text, char* buffer, int16_t size, int16_t group, int16_t index) {
    if (!XLIB_OK(kModule, XERR_POINTER, buffer != nullptr) || !XLIB_OK(kModule, XERR_BOUNDS, size >= 1)) return;
    buffer[0] = '\0';
    const Walk walk(text);
    int32_t at = 0, end = 0;
    walk.Group(group, &at, &end);
    for (int16_t i = 0; i < index && at < end && *walk.At(at) != 0; ++i) at = walk.StringEnd(at, end) + 1;
    if (index < 0 || at >= end) return;
    const int32_t length = std::min<int32_t>(walk.StringEnd(at, end) - at, size - 1);
    std::copy_n(walk.At(at), length, buffer);
    buffer[length] = '\0';
}
