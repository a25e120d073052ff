// The DOS directory services over the DOS namespace: find first/next,
// change, make and remove directories, delete, rename, attributes, disk
// free space and the current directory. The pc:: calls of pc.h and the
// int 21h services both use them. Each returns 0 or a DOS error code (2 file
// not found, 3 path not found, 5 access denied, 15 invalid drive, 16 the
// current directory, 17 not the same drive, 18 no more files, 21 drive not
// ready). Drives are 0-based.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace pc {

class Dos;

// Results of a search carry DOS's rules: normal files always; hidden,
// system files and directories only when their bits are asked for; "." and
// ".." in every directory but the root. Names are 8.3 upper case.
unsigned dirFindFirst(Dos& dos, const char* pattern, unsigned attributes, FindData& find);
unsigned dirFindNext(Dos& dos, FindData& find);
unsigned dirFindClose(Dos& dos, FindData& find);
unsigned dirChange(Dos& dos, const char* path);
unsigned dirMake(Dos& dos, const char* path);
unsigned dirRemove(Dos& dos, const char* path);
unsigned dirDeleteFile(Dos& dos, const char* path);
// Files move within their drive; a directory can only be renamed in place.
unsigned dirRename(Dos& dos, const char* from, const char* to);
unsigned dirGetAttributes(Dos& dos, const char* path, uint8_t& attributes);
// int 21h 4301h: read-only, hidden, system and archive may be set.
unsigned dirSetAttributes(Dos& dos, const char* path, uint8_t attributes);
// Sizes as DOS reports them: 512-byte sectors, clusters of as few sectors
// (1 to 64) as keep the total at most 65535 clusters; about 2 GB at most.
unsigned dirDiskFree(Dos& dos, int drive, DiskFree& free);
// "DIR\SUB" (no drive, no leading backslash) into a 64-byte buffer.
unsigned dirCurrent(Dos& dos, int drive, char* buffer64);

}  // namespace pc
