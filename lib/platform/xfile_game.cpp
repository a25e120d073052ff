// XFILE, the game's revision: the medium check with its retry loops, the
// chunked block read with its accounting steps, the notification setters
// and the byte swaps.
#include <algorithm>
#include <cstdio>  // SEEK_CUR
#include <cstring>

#include "lib/platform/xfile.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"

namespace {

constexpr int32_t kProbeName = 80;

struct XFileState {
    XFileMediaCallback callback = nullptr;
    char drive = 'd';
    char probePath[kProbeName] = {};
    int16_t streamNotify = 0;
    XFileAccountTicksFn accountTicks = nullptr;
    XFileAccountReadFn accountRead = nullptr;
};

XFileState xfile;

int32_t AccountTicks() { return xfile.accountTicks != nullptr ? xfile.accountTicks() : XTimerAccountTicks(); }

void AccountRead(int32_t bytes) {
    if (xfile.accountRead != nullptr) {
        xfile.accountRead(bytes);
    } else {
        XStreamAccountRead(bytes);
    }
}

// Runs `operation` (true on success) until it succeeds or the medium check
// says stop.
template <typename Operation>
bool WithRetry(Operation operation) {
    for (;;) {
        if (operation()) return true;
        if (XFileRetryProbe() != 0) return false;
    }
}

// One attempt at `length` bytes into buffer: in chunks with their
// accounting steps when `chunked`, else in one call. Adds the bytes
// delivered to `delivered`; true when all arrived.
bool ReadAttempt(pc::File* stream, uint8_t* buffer, int32_t length, bool chunked, int32_t* delivered) {
    if (!chunked) {
        const size_t got = pc::fread(buffer, 1, static_cast<size_t>(length), stream);
        *delivered += static_cast<int32_t>(got);
        return got == static_cast<size_t>(length);
    }
    int32_t done = 0;
    while (done < length) {
        const int32_t chunk = std::min(length - done, XFILE_CHUNK);
        AccountTicks();
        const int32_t got = static_cast<int32_t>(pc::fread(buffer + done, 1, static_cast<size_t>(chunk), stream));
        if (xfile.streamNotify == 1 && got >= XFILE_STREAM_REPORT_MIN) AccountRead(got);
        done += got;
        *delivered += got;
        if (got < chunk) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- registration

void XFileSetRetry(XFileMediaCallback callback, char drive, const char* probePath) {
    XLIB_CHECK("XFILE", XERR_POINTER, probePath != nullptr, 1);
    if (probePath == nullptr) return;
    const size_t length = std::strlen(probePath);
    XLIB_CHECK("XFILE", XERR_BOUNDS, length <= XFILE_PROBE_PATH_MAX, 1);
    if (length > XFILE_PROBE_PATH_MAX) return;
    xfile.callback = callback;
    xfile.drive = drive;
    std::memset(xfile.probePath, 0, sizeof xfile.probePath);
    std::memcpy(xfile.probePath, probePath, length);
}

int16_t XFileRetryProbe() {
    // The probe path holds at most 77 characters: the name always fits.
    char name[kProbeName] = {xfile.drive, ':'};
    std::memcpy(name + 2, xfile.probePath, std::strlen(xfile.probePath) + 1);
    pc::File* probe = pc::fopen(name, "rb");
    if (probe != nullptr) {
        uint8_t bytes[4];
        const size_t got = pc::fread(bytes, 1, sizeof bytes, probe);
        pc::fclose(probe);
        // The medium is in: the failure is real.
        if (got == sizeof bytes) return 1;
    }
    if (xfile.callback == nullptr) return 1;
    return xfile.callback() != 0 ? 1 : 0;
}

void XFileStreamNotifyOn() { xfile.streamNotify = 1; }
void XFileStreamNotifyOff() { xfile.streamNotify = 0; }
int16_t XFileStreamNotify() { return xfile.streamNotify; }

void XFileResetState() { xfile = XFileState{}; }

void XFileSetAccountingForTest(XFileAccountTicksFn ticks, XFileAccountReadFn read) {
    xfile.accountTicks = ticks;
    xfile.accountRead = read;
}

// ---------------------------------------------------------------- streams

pc::File* XFileDoOpen(const char* path, const char* mode) {
    pc::File* stream = nullptr;
    WithRetry([&] { return (stream = pc::fopen(path, mode)) != nullptr; });
    return stream;
}

// The run-time releases the stream even when its close fails, so there is
// nothing left to try again.
int16_t XFileDoClose(pc::File* stream) { return pc::fclose(stream) == 0 ? 1 : 0; }

int16_t XFileDoSeek(pc::File* stream, int32_t offset, int16_t origin) {
    return WithRetry([&] { return pc::fseek(stream, offset, origin) == 0; }) ? 1 : 0;
}

int32_t XFileDoTell(pc::File* stream) {
    long position = -1;
    WithRetry([&] { return (position = pc::ftell(stream)) >= 0; });
    return position >= 0 ? static_cast<int32_t>(position) : -1;
}

// Every attempt after the first goes back to where the request began (the
// bytes an attempt delivered are stepped back over) and reads it whole
// again, so a retry never reports shifted data.
int16_t XFileDoRead(pc::File* stream, void* buffer, int32_t length, int16_t chunked) {
    int32_t delivered = 0;
    bool first = true;
    const bool ok = WithRetry([&] {
        if (!first) {
            pc::clearerr(stream);
            if (delivered != 0 && pc::fseek(stream, -delivered, SEEK_CUR) != 0) return false;
            delivered = 0;
        }
        first = false;
        return ReadAttempt(stream, static_cast<uint8_t*>(buffer), length, chunked != 0, &delivered);
    });
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------- byte swaps

int16_t XFileSwap16(uint16_t value) { return static_cast<int16_t>(static_cast<uint16_t>((value << 8) | (value >> 8))); }

uint32_t XFileSwap32(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}
