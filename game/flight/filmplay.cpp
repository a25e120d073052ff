/*
 * Loads, checks and replays films. A film file is read and checked whole, then split into a start
 * snapshot file and an input spool file. StartPlayback rewinds the flight state and seed from
 * those files, and ReadInputSpool refills the input buffer chunk by chunk. Input records are
 * packed and unpacked as eight little-endian bytes. The viewer's sound is muted and resumed around
 * playback, with the master volume kept in FilmSavedVolume meanwhile. LoadFilmClip must succeed
 * before StartPlayback, which reads the files it wrote.
 */
#include "game/flight/filmplay.h"

#include <cstdio>
#include <vector>

#include "game/flight/filmsnap.h"
#include "game/flight/filmview.h"
#include "game/flight/flightglobals.h"
#include "game/flight/installnames.h"
#include "game/flight/missionflight.h"
#include "game/render/random.h"
#include "game/sound/kalix.h"
#include "lib/platform/lebytes.h"
#include "pc/pc.h"

uint16_t FilmPlayback = 0;
const uint8_t* FilmRecord = nullptr;
uint8_t FilmPlaying = 0;
uint8_t FilmFastMode = 0;
uint16_t FilmFastBudget = 0;
uint8_t InputSpoolOn = 0;
uint32_t FilmRecordLimit = 0;
uint32_t FilmRecordCount = 0;
uint16_t FilmSeed = 0;
uint32_t RecordsPlayed = 0;
uint16_t RecordsInBuffer = 0;
const uint8_t* FilmInputBuffer = nullptr;
char FilmName[kFilmNameSize] = "test";
uint8_t FilmSoundRunning = 0;
uint16_t FilmSavedVolume = 0;
uint16_t FilmShownCapacity = 0xFFFF;

// Stores the record in the film's little-endian order: the key low byte first, then each stick
// axis as its 16-bit two's-complement pattern (a turn of -1 gives FF FF), then buttons and ticks
// as one byte each. ReadInputRecord reads the same offsets back, so a round trip gives an equal
// record.
void WriteInputRecord(const InputRecord& record, uint8_t* out) {
    out[0] = static_cast<uint8_t>(record.key);
    out[1] = static_cast<uint8_t>(record.key >> 8);
    out[2] = static_cast<uint8_t>(record.stickTurn);
    out[3] = static_cast<uint8_t>(static_cast<uint16_t>(record.stickTurn) >> 8);
    out[4] = static_cast<uint8_t>(record.stickPitch);
    out[5] = static_cast<uint8_t>(static_cast<uint16_t>(record.stickPitch) >> 8);
    out[6] = record.buttons;
    out[7] = record.frameTicks;
}

InputRecord ReadInputRecord(const uint8_t* in) {
    InputRecord r;
    r.key = LeU16(in);
    r.stickTurn = LeI16(in + 2);
    r.stickPitch = LeI16(in + 4);
    r.buttons = in[6];
    r.frameTicks = in[7];
    return r;
}

namespace {

// CopyFileBlock moves data through a stack buffer of this many bytes; a 1,000-byte copy goes as
// 256, 256, 256 and 232.
constexpr uint32_t kCopyChunk = 256;
// A film shorter than its header plus one whole snapshot is refused; the input records follow
// these bytes.
constexpr size_t kClipFixedBytes = kFilmHeaderBytes + kFlightSnapshotBytes;
// The longest cycle of the random register; a seed on a shorter one comes
// back within this many draws.
constexpr uint32_t kShortCycleLimit = 2047;

// A plain 8.3 base name: 1..8 letters, digits, '_' or '-'.
bool PlainFilmName(const char* name) {
    // Stops at kFilmNameSize characters, so an array without a NUL is never read past its end; a
    // name that fills all nine bytes then fails the n < kFilmNameSize test.
    size_t n = 0;
    for (; n < kFilmNameSize && name[n] != 0; ++n) {
        const char c = name[n];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain) return false;
    }
    return n >= 1 && n < kFilmNameSize;
}

void RemoveWorkingFiles() {
    DeleteFlightInstallFile(kStartSnapshotFile);
    DeleteFlightInstallFile(kInputSpoolFile);
}

// The shared failure exit of LoadFilmClip: it closes the film if it is still open and deletes both
// working files, so a refused film leaves neither file behind. It always answers 0.
uint8_t Refuse(FlightFile& clip) {
    if (clip.stream != nullptr) CloseFileChecked(clip);
    RemoveWorkingFiles();
    return 0;
}

uint8_t* InputBuffer() { return FlightGlobals.buffers.inputBuffer; }

}  // namespace

// The running flag makes repeated calls do nothing, so a second mute cannot overwrite the saved
// volume with the 0 set here.
void MuteViewerSound() {
    if (FilmSoundRunning == 0) return;
    FilmSavedVolume = static_cast<uint16_t>(KxGetMasterVolume());
    KxSetMasterVolume(0);
    KxPause();
    FilmSoundRunning = 0;
}

void ResumeViewerSound() {
    if (FilmSoundRunning != 0) return;
    KxSetMasterVolume(FilmSavedVolume);
    KxResume();
    FilmSoundRunning = 1;
}

// Runs the register from the seed for up to 2,047 draws. If the state comes back to the seed, the
// seed lies on a short cycle and is refused; 0 is refused without any draws. RandomState is put
// back afterwards, so the check leaves the game's random sequence as it was.
bool SeedOnLongCycle(uint16_t seed) {
    if (seed == 0) return false;
    const uint16_t saved = RandomState;
    RandomState = seed;
    bool back = false;
    for (uint32_t i = 0; i < kShortCycleLimit && !back; ++i) {
        GetRandom();
        back = RandomState == seed;
    }
    RandomState = saved;
    return !back;
}

// Bounds N by the bytes after the fixed part: a file of header, snapshot and 20 more bytes allows
// at most 2 records of 8. The first failing check's reason is returned, else the snapshot check's
// answer. records and seed are set as soon as the header is read, even when a later check refuses.
const char* CheckFilmClip(const uint8_t* bytes, size_t size, uint32_t& records, uint16_t& seed) {
    if (bytes == nullptr || size < kClipFixedBytes) return "film too short";
    records = LeU32(bytes);
    seed = LeU16(bytes + 4);
    if (records > (size - kClipFixedBytes) / kInputRecordBytes) return "record count past the file's end";
    if (!SeedOnLongCycle(seed)) return "random seed not on the long cycle";
    return CheckFlightSnapshot(bytes + kFilmHeaderBytes, size - kFilmHeaderBytes);
}

uint8_t LoadFilmClip() {
    FlightFile clip;
    if (!PlainFilmName(FilmName)) return Refuse(clip);
    char name[kFilmNameSize + 4] = {};
    std::snprintf(name, sizeof name, "%s.clp", FilmName);
    if (OpenFlightInstallFile(clip, name, "rb", 0) == 0) return Refuse(clip);

    // The whole film is checked before anything is written.
    const int64_t length = FlightFileLength(clip);
    // Only the header and snapshot are read into memory; the records are judged from the file
    // length alone.
    if (length < static_cast<int64_t>(kClipFixedBytes)) return Refuse(clip);
    std::vector<uint8_t> head(kClipFixedBytes);
    if (ReadFileOrFail(clip, head.data(), 1, head.size()) != head.size()) return Refuse(clip);
    uint32_t records = 0;
    uint16_t seed = 0;
    const uint64_t recordBytes = static_cast<uint64_t>(length) - kClipFixedBytes;
    // The size passed rounds the record bytes down to whole records. With 21 record bytes it
    // passes 16, so a trailing partial record is ignored rather than refused.
    if (CheckFilmClip(head.data(), head.size() + (recordBytes / kInputRecordBytes) * kInputRecordBytes, records,
                      seed) != nullptr)
        return Refuse(clip);
    // The head read consumed the header too, so the file goes back to the snapshot's start; both
    // copies below then read it in order from there.
    if (pc::fseek(clip.stream, static_cast<long>(kFilmHeaderBytes), SEEK_SET) != 0) return Refuse(clip);

    FlightFile start;
    if (OpenFlightInstallFile(start, kStartSnapshotFile, "wb", 0) == 0) return Refuse(clip);
    // Copies the snapshot block by block with the table's sizes; the blocks lie back to back, so
    // together they cover exactly kFlightSnapshotBytes.
    for (uint16_t b = 1; b <= kFlightSnapshotBlocks; ++b) {
        if (CopyFileBlock(FlightSnapshotBlockSize(b), clip, start) == 0) return Refuse(clip);
    }
    if (CloseFileChecked(start) != 0) return Refuse(clip);

    // StartPlayback reads the spool only while this flag is set.
    InputSpoolOn = 1;
    FlightFile spool;
    if (OpenFlightInstallFile(spool, kInputSpoolFile, "wb", 0) == 0) return Refuse(clip);
    if (CopyFileBlock(records * kInputRecordBytes, clip, spool) == 0) return Refuse(clip);
    // The film is closed before the spool's close is checked, and both results are tested, so a
    // failed close of either one refuses the film.
    const int16_t clipError = CloseFileChecked(clip);
    if (CloseFileChecked(spool) != 0 || clipError != 0) return Refuse(clip);
    FilmRecordCount = records;
    FilmSeed = seed;
    return 1;
}

// Each step moves min(n, 256) bytes. A short read or write closes both files and answers 0 at
// once.
uint8_t CopyFileBlock(uint32_t n, FlightFile& from, FlightFile& to) {
    uint8_t chunk[kCopyChunk];
    while (n != 0) {
        const uint32_t k = n < kCopyChunk ? n : kCopyChunk;
        if (ReadFileOrFail(from, chunk, 1, k) != k || WriteFileChecked(to, chunk, 1, k) != k) {
            CloseFileChecked(from);
            CloseFileChecked(to);
            return 0;
        }
        n -= k;
    }
    return 1;
}

// The file is opened as required, so a missing file takes the fatal missing-file path rather than
// returning here. A short read answers 0 before anything is applied.
uint8_t LoadFlightState(const char* name) {
    FlightFile file;
    OpenFlightInstallFile(file, name, "rb", 1);
    std::vector<uint8_t> bytes(kFlightSnapshotBytes);
    const size_t got = ReadFileOrFail(file, bytes.data(), 1, bytes.size());
    CloseFileChecked(file);
    if (got != bytes.size()) return 0;
    return ReadFlightSnapshot(bytes.data(), bytes.size()) ? 1 : 0;
}

// The snapshot is loaded before the header's tail and the message queue are cleared, and the seed
// is set after both. RecordsPlayed is zeroed before ReadInputSpool, so the spool is read from its
// first record.
uint8_t StartPlayback() {
    MuteViewerSound();
    const uint8_t loaded = LoadFlightState(kStartSnapshotFile);
    ClearFilmStartState();
    RecordsPlayed = 0;
    // 0xFFFF makes the capacity display draw again.
    FilmShownCapacity = 0xFFFF;
    RandomState = FilmSeed;
    FilmInputBuffer = InputBuffer();
    if (InputSpoolOn != 0) ReadInputSpool();
    RecordsInBuffer = 0;
    FilmRecord = FilmInputBuffer;
    FilmPlaying = 0;
    if (loaded == 0) {
        // Nothing to play: the film ends at once.
        FilmRecordCount = 0;
        MissionState = kFilmRefusedState;
    }
    return loaded;
}

void StopPlayback() {
    FilmPlaying = 0;
    ShowFilmStatus(62);
    MuteViewerSound();
}

uint8_t ReadInputSpool() {
    ShowFilmStatus(60);
    FlightFile spool;
    OpenFlightInstallFile(spool, kInputSpoolFile, "rb", 1);
    uint8_t* buffer = InputBuffer();
    if (buffer == nullptr) {
        CloseFileChecked(spool);
        return 0;
    }
    // Skips the records already played: after 3,071 records the read starts at byte 24,568.
    // Offsets above 0x7FFFFFFF are refused, since fseek takes a long.
    if (RecordsPlayed != 0) {
        const uint64_t at = static_cast<uint64_t>(RecordsPlayed) * kInputRecordBytes;
        if (at > 0x7FFFFFFF || pc::fseek(spool.stream, static_cast<long>(at), SEEK_SET) != 0) {
            CloseFileChecked(spool);
            return 0;
        }
    }
    // A spool that ends early leaves the rest of the buffer as it was.
    const size_t got = pc::fread(buffer, kInputRecordBytes, kInputChunkRecords, spool.stream);
    CloseFileChecked(spool);
    // Only a full chunk of 3,071 records answers 1; a final partial chunk answers 0 even though
    // its records are in the buffer.
    return got == kInputChunkRecords ? 1 : 0;
}

// Restores every playback global to its start value; FilmName becomes "test" followed by NULs to
// the array's end.
void ResetFilmState() {
    FilmPlayback = 0;
    FilmRecord = nullptr;
    FilmPlaying = 0;
    FilmFastMode = 0;
    FilmFastBudget = 0;
    InputSpoolOn = 0;
    FilmRecordLimit = 0;
    FilmRecordCount = 0;
    FilmSeed = 0;
    RecordsPlayed = 0;
    RecordsInBuffer = 0;
    FilmInputBuffer = nullptr;
    FilmName[0] = 't';
    FilmName[1] = 'e';
    FilmName[2] = 's';
    FilmName[3] = 't';
    for (uint32_t i = 4; i < kFilmNameSize; ++i) FilmName[i] = 0;
    FilmSoundRunning = 0;
    FilmSavedVolume = 0;
    FilmShownCapacity = 0xFFFF;
}
