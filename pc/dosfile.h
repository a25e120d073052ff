// The C run-time's streams over the DOS namespace (pc::fopen .. pc::fscanf).
//
// A stream is a host file descriptor, the drive it lies on, its mode and the
// run-time's end-of-file and error flags. Writes go straight to the host
// file; reads go through a small read buffer, as the run-time's own buffer
// does, so that a drive is asked for whole blocks (which is what the CD speed
// model charges for). Every operation first asks the drive whether its
// medium is in (critical error on vector 24h when not): a stream opened
// before the medium was taken out fails until the medium is back.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/pc.h"

namespace pc {

struct File {
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int fd = -1;
    int drive = 0;  // 0 = A:
    bool canRead = false;
    bool canWrite = false;
    bool append = false;
    bool eof = false;
    bool error = false;
    int64_t pos = 0;
    uint64_t hostDev = 0, hostIno = 0;  // the host file, for the CD's read head
    // Read buffer: `bufferLength` bytes of the file from `bufferStart` at
    // `bufferData`, which points into `buffer` or, for a buffer filled out of
    // the read-ahead, into `ahead`.
    std::vector<uint8_t> buffer;
    const uint8_t* bufferData = nullptr;
    int64_t bufferStart = 0;
    size_t bufferLength = 0;
    // Read-ahead of a stream that does not write: host bytes from
    // `aheadStart`, taken while the machine's `Dos::hostWrites` was
    // `aheadWrites`. The host file is
    // asked for large blocks; the drive still sees (and charges for) each
    // read the stream makes.
    std::vector<uint8_t> ahead;
    int64_t aheadStart = 0;
    size_t aheadLength = 0;
    bool aheadValid = false;
    uint64_t aheadWrites = 0;
};

// Size of the read buffer, and the longest position a stream can reach.
constexpr size_t kStreamBuffer = 4096;
// Size of the host reads behind a stream's read-ahead.
constexpr size_t kReadAhead = 256 * 1024;
constexpr int64_t kMaxFilePosition = 0x7FFFFFFF;

}  // namespace pc
