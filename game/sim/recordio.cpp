/*
 * Bounds checks for the record cursors: room latches a failure, spare writes zeros or skips.
 */
#include "game/sim/recordio.h"

bool RecordCursor::room(size_t n) {
    // Once ok_ is false it stays false, and every later field is refused.
    if (ok_ && limit_ - at_ < n) ok_ = false;
    return ok_;
}

void RecordWriter::spare(size_t n) {
    if (!room(n)) return;
    for (size_t i = 0; i < n; ++i) out_[at_++] = 0;
}

void RecordReader::spare(size_t n) {
    if (room(n)) at_ += n;
}
