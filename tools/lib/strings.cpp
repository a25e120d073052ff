/*
 * Converts between a list of texts and the flight's string-table file: a u32 offset per text, a 0
 * terminator, then each text followed by its NUL. It also builds that list from a manifest.
 * ParseStringsManifest checks each line through CheckEntry, which rewrites message-slot '&' codes
 * into bytes. StringsFileFromManifest passes the texts in slot order to StringsFileEncode, and
 * DemoWriteStrings writes the result into both demo roots.
 */
#include "tools/lib/strings.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "game/flight/strings.h"
#include "lib/platform/xformat.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/manifest.h"

namespace tools {

bool StringsFileEncode(const std::vector<std::string>& texts, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    // size counts the offset table with its terminator, plus each text and its NUL. For example,
    // "ab" and "c" take 12 + 3 + 2 = 17 bytes, at offsets 12 and 15.
    size_t size = (texts.size() + 1) * 4;
    for (size_t i = 0; i < texts.size(); ++i) {
        // An embedded NUL would end the text early when the file is read back.
        if (texts[i].find('\0') != std::string::npos) {
            error = "slot " + std::to_string(i) + ": a text cannot hold a NUL byte";
            return false;
        }
        size += texts[i].size() + 1;
    }
    if (size > kStringsFileLimit) {
        error = "the texts take " + std::to_string(size) + " bytes; the flight reads at most " +
                std::to_string(kStringsFileLimit);
        return false;
    }
    uint32_t offset = static_cast<uint32_t>((texts.size() + 1) * 4);
    for (const std::string& text : texts) {
        PutU32(out, offset);
        offset += static_cast<uint32_t>(text.size() + 1);
    }
    // A terminator of 0 cannot be mistaken for an offset, because every text lies after the table.
    PutU32(out, 0);
    for (const std::string& text : texts) {
        PutBytes(out, text.data(), text.size());
        PutU8(out, 0);
    }
    return true;
}

bool StringsFileDecode(const std::vector<uint8_t>& bytes, std::vector<std::string>& texts, std::string& error) {
    texts.clear();
    size_t count = 0;
    for (;; ++count) {
        // Fails when the bytes end before a 0 entry. An empty file, or one holding only the
        // terminator, therefore decodes as a failure or as an empty list.
        if ((count + 1) * 4 > bytes.size()) {
            error = "the offset table has no terminating 0";
            return false;
        }
        if (GetU32(&bytes[count * 4]) == 0) break;
    }
    const size_t tableEnd = (count + 1) * 4;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t offset = GetU32(&bytes[i * 4]);
        // Each offset must point past the table and inside the buffer. Offsets need not be
        // ascending or distinct, so texts may share bytes.
        if (offset < tableEnd || offset >= bytes.size()) {
            error = "slot " + std::to_string(i) + ": offset " + std::to_string(offset) + " lies outside the texts";
            return false;
        }
        // The search for the NUL stops at the end of the buffer.
        const void* end = std::memchr(&bytes[offset], 0, bytes.size() - offset);
        if (end == nullptr) {
            error = "slot " + std::to_string(i) + ": the text has no terminating NUL";
            return false;
        }
        texts.emplace_back(reinterpret_cast<const char*>(&bytes[offset]));
    }
    return true;
}

}  // namespace tools

// ---------------------------------------------------------------- the manifest

namespace tools {

namespace {

constexpr size_t kMenuKeyAt = 6;  // the 7th and 8th characters

// Message slots are the kMessageCount slots from kMessageSlot; menu slots run from
// kCommandMenuSlot to the last slot.
bool IsMessageSlot(uint16_t slot) { return slot >= kMessageSlot && slot < kMessageSlot + kMessageCount; }
bool IsMenuSlot(uint16_t slot) { return slot >= kCommandMenuSlot && slot < kStringsSlotCount; }

// A message text: '&' and a digit become '&' and the byte; the codes in
// order as parameter names.
bool ReadMessageCodes(std::string& text, std::vector<std::string>& codes, std::string& error) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '*') codes.push_back("text");
        if (c != '&') {
            out += c;
            continue;
        }
        if (i + 1 == text.size() || text[i + 1] < '1' || text[i + 1] > '5') {
            error = "'&' must be followed by a digit count 1..5";
            return false;
        }
        codes.push_back("number");
        out += '&';
        out += static_cast<char>(text[++i] - '0');
    }
    text = out;
    return true;
}

bool CheckEntry(StringsManifestEntry& e, std::string& error) {
    for (const std::string& p : e.params) {
        if (p != "text" && p != "number" && !IsPrintfParam(p)) {
            error = "unknown parameter \"" + p + "\"";
            return false;
        }
    }
    std::vector<std::string> messageCodes;
    std::vector<std::string> printfParams;
    if (IsMessageSlot(e.slot)) {
        if (!ReadMessageCodes(e.text, messageCodes, error)) return false;
        // The codes must match the declared parameters in number and in order.
        if (e.params != messageCodes) {
            error = "the text's '*' and '&' codes do not match its parameters";
            return false;
        }
    } else {
        for (const std::string& p : e.params) {
            if (p == "text" || p == "number") {
                error = "\"" + p + "\" parameters belong to message slots";
                return false;
            }
        }
        printfParams = e.params;
    }
    // Message slots pass an empty printf list here, so any '%' in them fails.
    if (!PrintfParamsMatch(e.text, printfParams)) {
        error = printfParams.empty() ? "a text without printf parameters cannot hold '%'"
                                     : "the text's directives do not match its parameters";
        return false;
    }
    // A caller must be named exactly when there are parameters.
    if (e.params.empty() != e.caller.empty()) {
        error = e.params.empty() ? "a caller without parameters" : "a text with parameters names its caller";
        return false;
    }
    if (IsMenuSlot(e.slot)) {
        // A menu text needs more than 7 characters, and its 7th and 8th must be printable and not
        // spaces.
        const bool keys = e.text.size() > kMenuKeyAt + 1 && std::isgraph(static_cast<unsigned char>(e.text[kMenuKeyAt])) &&
                          std::isgraph(static_cast<unsigned char>(e.text[kMenuKeyAt + 1]));
        if (!keys) {
            error = "a menu entry's 7th and 8th characters are its command keys";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseStringsManifest(const std::string& manifest, std::vector<StringsManifestEntry>& entries,
                          std::string& error) {
    entries.clear();
    std::vector<ManifestLine> lines;
    if (!ReadManifestLines(manifest, lines, error)) return false;
    for (const ManifestLine& line : lines) {
        const std::vector<std::string>& words = line.words;
        // A line has either one word or three, and the first word must be a number, checked before
        // std::stoul reads it.
        if (words.empty() || !IsManifestNumber(words[0]) || (words.size() != 1 && words.size() != 3)) {
            error = ManifestAt(line.line, "expected <slot> \"text\" or <slot> <params> <caller> \"text\"");
            return false;
        }
        StringsManifestEntry e;
        e.line = line.line;
        e.text = line.text;
        e.slot = static_cast<uint16_t>(std::stoul(words[0]));
        // Slots must run 0, 1, 2 and so on with no gaps or repeats, so the entry index equals the
        // slot.
        if (e.slot != entries.size()) {
            error = ManifestAt(line.line, "slot " + words[0] + " where slot " + std::to_string(entries.size()) + " belongs");
            return false;
        }
        if (words.size() == 3) {
            e.params = SplitManifestList(words[1]);
            // "-" means the entry has no caller.
            if (words[2] != "-") e.caller = words[2];
        }
        if (!CheckEntry(e, error)) {
            error = ManifestAt(line.line, "slot " + words[0] + ": " + error);
            return false;
        }
        entries.push_back(e);
    }
    // Every slot up to kStringsSlotCount - 1 must be present, and no more.
    if (entries.size() != kStringsSlotCount) {
        error = "the manifest ends at slot " + std::to_string(entries.size()) + "; slots 0.." +
                std::to_string(kStringsSlotCount - 1) + " are needed";
        return false;
    }
    return true;
}

bool StringsFileFromManifest(const std::string& manifest, std::vector<uint8_t>& out, std::string& error) {
    std::vector<StringsManifestEntry> entries;
    if (!ParseStringsManifest(manifest, entries, error)) return false;
    std::vector<std::string> texts;
    for (const StringsManifestEntry& e : entries) texts.push_back(e.text);
    return StringsFileEncode(texts, out, error);
}

void DemoWriteStrings(DemoTree& tree) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!StringsFileFromManifest(StringsManifestText(), bytes, error))
        throw std::runtime_error("tools/data/strings.txt: " + error);
    // The same bytes go under both the install root and the CD root.
    for (const auto& root : {tree.install, tree.cd})
        DemoWrite(tree, root / "STRINGS.DAT", bytes, "the flight's string table, slots 0.." + std::to_string(kStringsSlotCount - 1));
}

}  // namespace tools
