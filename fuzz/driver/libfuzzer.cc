// The start of a fuzz target built with libFuzzer: `--write-seeds DIR`
// writes the target's seed inputs into the folder DIR and ends; any other
// command line is libFuzzer's own.
#include <cstdlib>
#include <cstring>

#include "fuzz/driver/seedfiles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (*argc == 3 && std::strcmp((*argv)[1], "--write-seeds") == 0) std::exit(WriteSeedFiles((*argv)[2]));
    return 0;
}
