// Module descriptors (see pc/kalix/kalix.h): binding a loaded module, and
// reading the descriptor of a module file as it lies in the bundle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// A loaded module whose descriptor has the magic, a name field fixed up
// against the image's own address, and (when `wantName` is not null) that
// name, compared without case. On success `moduleClass` is its class.
bool kxBindModule(const void* image, const char* magic, const char* wantName, uint32_t& moduleClass);

// The descriptor at the start of an LX module's first object, read from the
// module's bytes without loading it: its magic ("KXENG001" or "KXDRV001")
// and class. False when the bytes are not such a module.
bool kxReadModuleFile(const uint8_t* data, size_t size, std::string& magic, uint32_t& moduleClass);

}  // namespace pc
