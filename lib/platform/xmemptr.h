// XMEMPTR: the pool of small fixed blocks (1 to 256 bytes) that never move.
#pragma once

#include <cstdint>

void XMemPtrInit(void* pool, int32_t size);
void* XMemPtrAlloc(uint16_t n);
void* XMemPtrAllocZero(uint16_t n);
void* XMemPtrAllocRaw(uint16_t n);
void* XMemPtrDup(const void* source, uint16_t n);
void XMemPtrFree(void* pointer);
int16_t XMemPtrIsValid(const void* pointer);
uint16_t XMemPtrSizeClass(uint16_t n);
uint16_t XMemPtrClassSize(uint16_t sizeClass);
void XMemPtrLocate(const void* pointer, uint16_t* page, uint16_t* slot);
