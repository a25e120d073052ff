// XMEM: start-up and shut-down of the memory manager.
#pragma once

#include <cstdint>

#include "lib/platform/xmemcom.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xmemptr.h"

struct XMemPools {
    void* blocks[8];
    int32_t blockSizes[8];
    void* pointerPool;
    int32_t pointerPoolSize;
    void* linkTable;
    int32_t linkTableSize;
};

int16_t XMemStartup(XMemPools* pools, int32_t pointerPoolBytes, int32_t linkTableBytes, int32_t blockBytes,
                    uint16_t blockCount);
void XMemRelease(XMemPools* pools);
int16_t XMemInit(XMemPools* pools);
void XMemShutdown();
void XMemReportLeaks();
int16_t XMemBelow2MB();
int16_t XMemBelow4MB();
