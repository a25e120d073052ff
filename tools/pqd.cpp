// pqd: packs, lists and extracts PQD resource containers (see tools/lib/pqdtool.cpp for the usage).
#include <iostream>

#include "tools/lib/pqdtool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return tools::PqdToolRun(args, std::cout, std::cerr);
}
