// The report of a failed check in the probe: file, line and the message of
// the check code, then the detail text when there is one.
#include "lib/platform/xlib.h"
#include "pc/pc.h"

namespace {

const char* XLibCheckText(int16_t code) {
    switch (code) {
        case XERR_POINTER_MEMORY: return "Out of pointer memory\n";
        case XERR_HANDLE_MEMORY: return "Out of handle memory\n";
        case XERR_FILE: return "File error\n";
        case XERR_PQD: return "PQD error\n";
        case XERR_RESOURCE: return "Resource error\n";
        case XERR_BOUNDS: return "Value out of bounds\n";
        case XERR_STRING: return "String invalid\n";
        case XERR_POINTER: return "Pointer invalid\n";
        case XERR_HANDLE: return "Handle invalid\n";
        case XERR_NOT_IN_LIST: return "Item not in list\n";
        case XERR_CREATE_MODULE: return "Unable to create module\n";
        case XERR_DESTROY_MODULE: return "Unable to destroy module\n";
        case XERR_NOT_CREATED: return "Module not created\n";
        default: return "Assertion failed\n";
    }
}

}  // namespace

void XLibReport(const char* file, uint16_t line, int16_t code, const char* detail) {
    XLibRunShutdownOnce();
    const char* name = file != nullptr ? file : "";
    pc::printf("%s(%d): ", name, static_cast<int>(line));
    pc::printf("%s", XLibCheckText(code));
    if (detail != nullptr && detail[0] != '\0') pc::printf("%s(%d): %s\n", name, static_cast<int>(line), detail);
    pc::exit(0);
}
