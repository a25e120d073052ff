// A program that leaks on purpose, and does nothing else: in the sanitizer
// build its leak checker reports at the exit. The window tests run it in
// place of a program of ours, to see what the run scripts make of a leak
// report. Built with the tests of the sanitizer build only.
#include <cstdio>
#include <cstdlib>

namespace {

[[gnu::noinline]] void lose(size_t bytes) {
    const void* block = std::malloc(bytes);
    std::fprintf(stderr, "leak_on_purpose: %zu bytes at %p lost\n", bytes, block);
}

}  // namespace

int main() {
    lose(4096);
    return 0;
}
