// Built-in seed inputs of a fuzz target. The standalone driver runs the
// target over them and over deterministic mutations of them; a libFuzzer
// build does not use them.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::vector<uint8_t>> FuzzSeeds();
