/*
 * Builds and reads PQD containers in both forms. PqdEncode checks every type, every name and the
 * total size before writing anything, then writes the optional RMAP header and directory, followed
 * by each resource's entry and data. PqdDecode hands the bytes to the directory or headerless
 * walker. Both walkers use TakeData to bounds-check and copy each resource's data while they
 * advance one running position. PqdWriteFile and PqdReadFile add host file I/O, and PqdPrintable
 * renders types and names in every message.
 */
#include "tools/lib/pqd.h"

#include <cstring>

#include "tools/lib/hostfile.h"
#include "tools/lib/lebytes.h"

namespace tools {

namespace {

bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

void PutEntry(std::vector<uint8_t>& out, const std::string& type, const std::string& name, uint32_t size) {
    PutBytes(out, type.data(), PQD_TYPE_SIZE);
    // Zero-filled so that a name shorter than 8 is NUL-padded; a name of exactly 8 fills the field
    // and has no terminator.
    uint8_t padded[PQD_NAME_SIZE] = {};
    std::memcpy(padded, name.data(), name.size());
    PutBytes(out, padded, PQD_NAME_SIZE);
    PutU32(out, size);
}

std::string EntryType(const uint8_t* entry) { return std::string(reinterpret_cast<const char*>(entry), PQD_TYPE_SIZE); }

std::string EntryName(const uint8_t* entry) {
    const char* name = reinterpret_cast<const char*>(entry + PQD_TYPE_SIZE);
    size_t n = 0;
    // The scan stops at 8 as well as at a NUL, since a full-length name carries no terminator.
    while (n < PQD_NAME_SIZE && name[n] != '\0') {
        ++n;
    }
    return std::string(name, n);
}

std::string Describe(size_t index, const uint8_t* entry) {
    return "resource " + std::to_string(index) + " ('" + PqdPrintable(EntryType(entry)) + "' '" +
           PqdPrintable(EntryName(entry)) + "')";
}

// Takes the data of the resource described by `entry` from `bytes` at `at`
// (just past the resource's own entry); advances `at`.
bool TakeData(const uint8_t* bytes, size_t size, size_t index, const uint8_t* entry, size_t& at,
              PqdContainer& out, std::string& error) {
    // Offset 12 is the entry's u32 size field.
    uint32_t length = GetU32(entry + 12);
    // Refuses sizes beyond the signed 32-bit range the readers use for positions.
    if (length > PQD_MAX_FILE_SIZE) {
        error = Describe(index, entry) + ": size " + std::to_string(length) + " does not fit in 32 signed bits";
        return false;
    }
    // Written as a subtraction so nothing can overflow; the caller has already checked that the
    // entry itself fits, so `at` is at most `size` here.
    if (length > size - at) {
        error = Describe(index, entry) + ": " + std::to_string(length) + " bytes of data at " +
                std::to_string(at) + " run past the end of the file (" + std::to_string(size) + " bytes)";
        return false;
    }
    out.resources.push_back({EntryType(entry), EntryName(entry), std::vector<uint8_t>(bytes + at, bytes + at + length)});
    at += length;
    return true;
}

bool CheckText(const char* what, const std::string& text, size_t least, size_t most, std::string& error) {
    std::string quoted = std::string(what) + " '" + PqdPrintable(text) + "'";
    if (text.size() < least || text.size() > most) {
        // Gives one number when the bounds agree (types: "is not 4 characters") and a range
        // otherwise (names: "is not 1 to 8 characters").
        error = quoted + " is not " + (least == most ? std::to_string(most) : std::to_string(least) + " to " + std::to_string(most)) +
                " characters";
        return false;
    }
    for (char c : text) {
        if (!IsPrintable(c)) {
            error = quoted + " holds a character that is not printable ASCII";
            return false;
        }
    }
    return true;
}

bool DecodeDirectory(const uint8_t* bytes, size_t size, PqdContainer& out, std::string& error) {
    if (size < PQD_ENTRY_SIZE) {
        error = "truncated: " + std::to_string(size) + " bytes, the RMAP header needs 16";
        return false;
    }
    if (std::memcmp(bytes, "RMAP", PQD_TYPE_SIZE) != 0) {
        error = "no directory: the first entry is '" + PqdPrintable(EntryType(bytes)) + "', not 'RMAP'";
        return false;
    }
    uint32_t directoryLength = GetU32(bytes + 12);
    if (directoryLength % PQD_ENTRY_SIZE != 0) {
        error = "RMAP size " + std::to_string(directoryLength) + " is not a multiple of 16";
        return false;
    }
    // The directory must lie within the file after the RMAP entry; `size` is at least 16 here, so
    // the subtraction cannot wrap.
    if (directoryLength > size - PQD_ENTRY_SIZE) {
        error = "the directory of " + std::to_string(directoryLength) + " bytes runs past the end of the file (" +
                std::to_string(size) + " bytes)";
        return false;
    }
    // Example: an RMAP size of 32 means 2 resources, and the first resource's own entry starts at
    // 16 + 32 = 48.
    size_t count = directoryLength / PQD_ENTRY_SIZE;
    size_t at = PQD_ENTRY_SIZE + directoryLength;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + PQD_ENTRY_SIZE + i * PQD_ENTRY_SIZE;
        if (PQD_ENTRY_SIZE > size - at) {
            error = Describe(i, entry) + ": its entry at " + std::to_string(at) + " runs past the end of the file";
            return false;
        }
        // Each resource's own entry must match its directory entry byte for byte: type, name
        // padding and size alike.
        if (std::memcmp(bytes + at, entry, PQD_ENTRY_SIZE) != 0) {
            error = Describe(i, entry) + ": its entry at " + std::to_string(at) + " differs from its directory entry";
            return false;
        }
        at += PQD_ENTRY_SIZE;
        if (!TakeData(bytes, size, i, entry, at, out, error)) {
            return false;
        }
    }
    // Every byte must belong to a resource; trailing bytes are refused rather than ignored.
    if (at != size) {
        error = std::to_string(size - at) + " bytes follow the last resource";
        return false;
    }
    return true;
}

bool DecodeHeaderless(const uint8_t* bytes, size_t size, PqdContainer& out, std::string& error) {
    size_t at = 0;
    // The loop ends only when `at` lands exactly on `size`, because any entry or data running past
    // the end is refused; an empty input gives an empty container.
    for (size_t i = 0; at < size; ++i) {
        if (PQD_ENTRY_SIZE > size - at) {
            error = "resource " + std::to_string(i) + ": its entry at " + std::to_string(at) +
                    " is cut off by the end of the file";
            return false;
        }
        const uint8_t* entry = bytes + at;
        at += PQD_ENTRY_SIZE;
        if (!TakeData(bytes, size, i, entry, at, out, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void PqdAdd(PqdContainer& container, const std::string& type, const std::string& name,
            std::vector<uint8_t> data) {
    container.resources.push_back({type, name, std::move(data)});
}

bool PqdCheckType(const std::string& type, std::string& error) {
    return CheckText("type", type, PQD_TYPE_SIZE, PQD_TYPE_SIZE, error);
}

bool PqdCheckName(const std::string& name, std::string& error) {
    return CheckText("name", name, 1, PQD_NAME_SIZE, error);
}

bool PqdEncode(const PqdContainer& container, PqdForm form, std::vector<uint8_t>& out, std::string& error) {
    const auto& list = container.resources;
    // Counted in 64 bits so the sum cannot wrap before it is compared with PQD_MAX_FILE_SIZE.
    // Example: the directory form with resources of 10 and 20 bytes gives 48 + 26 + 36 = 110
    // bytes.
    uint64_t total = (form == PqdForm::Directory) ? PQD_ENTRY_SIZE * (1 + list.size()) : 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const PqdResource& r = list[i];
        if (!PqdCheckType(r.type, error) || !PqdCheckName(r.name, error)) {
            error = "resource " + std::to_string(i) + ": " + error;
            return false;
        }
        total += PQD_ENTRY_SIZE + r.data.size();
        if (total > PQD_MAX_FILE_SIZE) {
            error = "the container would pass " + std::to_string(PQD_MAX_FILE_SIZE) + " bytes";
            return false;
        }
    }
    out.clear();
    out.reserve(static_cast<size_t>(total));
    if (form == PqdForm::Directory) {
        // The RMAP entry has an all-NUL name field, and its size is the directory's length.
        PutEntry(out, "RMAP", "", static_cast<uint32_t>(PQD_ENTRY_SIZE * list.size()));
        for (const PqdResource& r : list) {
            PutEntry(out, r.type, r.name, static_cast<uint32_t>(r.data.size()));
        }
    }
    for (const PqdResource& r : list) {
        PutEntry(out, r.type, r.name, static_cast<uint32_t>(r.data.size()));
        PutBytes(out, r.data.data(), r.data.size());
    }
    return true;
}

bool PqdDecode(const uint8_t* bytes, size_t size, PqdForm form, PqdContainer& out, std::string& error) {
    // Cleared first and again on failure, so the caller never sees resources from an earlier call
    // or from a partly read container.
    out.resources.clear();
    bool ok = (form == PqdForm::Directory) ? DecodeDirectory(bytes, size, out, error)
                                           : DecodeHeaderless(bytes, size, out, error);
    if (!ok) {
        out.resources.clear();
    }
    return ok;
}

uint64_t PqdDataPosition(const PqdContainer& container, PqdForm form, size_t index) {
    const auto& list = container.resources;
    // Starts past the resource's own 16-byte entry. Example: the directory form with two
    // resources, the first holding 10 bytes; index 1 gives 16 + 48 + (16 + 10) = 90.
    uint64_t position = PQD_ENTRY_SIZE;
    if (form == PqdForm::Directory) {
        position += PQD_ENTRY_SIZE * (1 + list.size());
    }
    // An index at or past the end sums every resource, giving where the data of one more resource
    // would start.
    for (size_t j = 0; j < index && j < list.size(); ++j) {
        position += PQD_ENTRY_SIZE + list[j].data.size();
    }
    return position;
}

bool PqdWriteFile(const std::filesystem::path& path, const PqdContainer& container, PqdForm form,
                  std::string& error) {
    std::vector<uint8_t> bytes;
    if (!PqdEncode(container, form, bytes, error)) {
        // Encoding messages get the path as a prefix; messages from the host file calls are passed
        // on unchanged.
        error = path.string() + ": " + error;
        return false;
    }
    return WriteHostFile(path, bytes, error);
}

bool PqdReadFile(const std::filesystem::path& path, PqdForm form, PqdContainer& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadHostFile(path, bytes, error)) {
        return false;
    }
    if (!PqdDecode(bytes.data(), bytes.size(), form, out, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

std::string PqdPrintable(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string shown;
    for (char c : text) {
        // A backslash is escaped as well, so every backslash in the output starts an escape; byte
        // 0x07 shows as \x07.
        if (IsPrintable(c) && c != '\\') {
            shown += c;
        } else {
            uint8_t b = static_cast<uint8_t>(c);
            shown += "\\x";
            shown += digits[b >> 4];
            shown += digits[b & 15];
        }
    }
    return shown;
}

}  // namespace tools
