// Data that several records use (an actor's cels, a sound object's data):
// a small block of pointer memory that holds the data's handles, counts
// the records that use it (`users`) and remembers whether any of them
// owned the data (`owned`). The data goes when its last user lets go, and
// only when one of its users owned it: data the program filled in itself
// is not the library's to free.
#pragma once

#include <cstdint>

#include "lib/platform/xmemptr.h"

// A new user of the source's data: the source's record (`sourceRecord`)
// with one user more. When the source has none yet and owns the data, the
// record is made from `data` with the source as its first user. None when
// the data is not counted (the source owns nothing) or, with `noMemory`
// set, when the record could not be made.
template <typename Record>
Record* XSharedJoin(Record*& sourceRecord, bool sourceOwns, const Record& data, bool& noMemory) {
    noMemory = false;
    Record* record = sourceRecord;
    if (record == nullptr && sourceOwns) {
        record = static_cast<Record*>(XMemPtrAllocZero(sizeof(Record)));
        if (record == nullptr) {
            noMemory = true;
            return nullptr;
        }
        *record = data;
        record->users = 1;
        record->owned = 0;
        sourceRecord = record;
    }
    if (record != nullptr) ++record->users;
    return record;
}

// The user lets go of its record (owning the data or not) and forgets it.
// True when it was the last user and one of the users owned the data: the
// caller frees the data, given in `last`; the record itself is freed here.
template <typename Record>
bool XSharedLetGo(Record*& record, bool owns, Record& last) {
    Record* r = record;
    record = nullptr;
    if (r == nullptr) return false;
    if (owns) r->owned = 1;
    if (--r->users > 0) return false;
    last = *r;
    XMemPtrFree(r);
    return last.owned != 0;
}
