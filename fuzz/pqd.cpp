// Fuzz target: the PQD container reader, both forms. A container it accepts
// must give each resource's data at the position computed for it, and must
// read back the same after being written again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/driver/seeds.h"
#include "tools/lib/pqd.h"

using tools::PqdContainer;
using tools::PqdForm;

namespace {

void Check(const uint8_t* data, size_t size, PqdForm form) {
    PqdContainer container;
    std::string error;
    if (!tools::PqdDecode(data, size, form, container, error)) {
        if (error.empty()) {
            std::abort();  // a rejection always says why
        }
        return;
    }
    for (size_t i = 0; i < container.resources.size(); ++i) {
        const auto& r = container.resources[i];
        uint64_t position = tools::PqdDataPosition(container, form, i);
        if (position + r.data.size() > size ||
            (!r.data.empty() && std::memcmp(data + position, r.data.data(), r.data.size()) != 0)) {
            std::abort();
        }
    }
    std::vector<uint8_t> again;
    if (!tools::PqdEncode(container, form, again, error)) {
        return;  // names or types a writer refuses (empty, unprintable)
    }
    PqdContainer reread;
    if (!tools::PqdDecode(again.data(), again.size(), form, reread, error) || container.resources != reread.resources) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(data, size, PqdForm::Directory);
    Check(data, size, PqdForm::Headerless);
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    PqdContainer a;
    tools::PqdAdd(a, "PLTT", "TEST", std::vector<uint8_t>(40, 7));
    tools::PqdAdd(a, "FONT", "EIGHTCHR", {1, 2, 3, 4, 5});
    tools::PqdAdd(a, "RAW ", "E", {});
    tools::PqdAdd(a, "TEXT", "T", {'h', 'i'});
    std::vector<std::vector<uint8_t>> seeds;
    for (PqdForm form : {PqdForm::Directory, PqdForm::Headerless}) {
        for (const PqdContainer& c : {a, PqdContainer{}}) {
            std::vector<uint8_t> bytes;
            std::string error;
            tools::PqdEncode(c, form, bytes, error);
            seeds.push_back(bytes);
        }
    }
    return seeds;
}
