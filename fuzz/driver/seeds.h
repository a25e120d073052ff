// Built-in seed inputs of a fuzz target. The standalone driver runs the
// target over them and over deterministic mutations of them; both drivers
// write them into a corpus folder on request (`--write-seeds DIR`), where
// libFuzzer starts from them.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::vector<uint8_t>> FuzzSeeds();
