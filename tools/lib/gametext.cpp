/*
 * Turns the game text manifest into ordered row strings, and packs those rows with extra text
 * groups into the three TEXT containers. ParseGameTextManifest takes the lines from
 * ReadManifestLines and checks each in turn, stopping at the first failure. GameTextRows runs it
 * on the built-in manifest and keeps only the texts. GameTextContainers cuts the rows at
 * kGameTextFirstRow and adds each file's other groups.
 */
#include "tools/lib/gametext.h"

#include <stdexcept>

#include "game/front/gametext.h"
#include "tools/lib/manifest.h"

namespace tools {

bool ParseGameTextManifest(const std::string& manifest, std::vector<GameTextEntry>& entries, std::string& error) {
    // On failure, entries keeps the rows accepted before the failing line.
    entries.clear();
    std::vector<ManifestLine> lines;
    if (!ReadManifestLines(manifest, lines, error)) return false;
    for (const ManifestLine& line : lines) {
        const std::vector<std::string>& words = line.words;
        // The quoted text arrives separately in line.text, so exactly three words remain: row,
        // params and user.
        if (words.size() != 3 || !IsManifestNumber(words[0])) {
            error = ManifestAt(line.line, "expected <row> <params> <user> \"text\"");
            return false;
        }
        GameTextEntry e;
        e.line = line.line;
        e.row = static_cast<uint16_t>(std::stoul(words[0]));
        e.params = SplitManifestList(words[1]);
        e.user = words[2];
        e.text = line.text;
        const std::string at = "row " + words[0] + ": ";
        // Each row must equal the number already accepted, so rows start at 0 with no gaps or
        // repeats; after rows 0..4 the next line must be row 5.
        if (e.row != entries.size()) {
            error = ManifestAt(line.line, "row " + words[0] + " where row " + std::to_string(entries.size()) + " belongs");
            return false;
        }
        // "-" stands for an empty parameter list, but a user must always be named.
        if (e.user == "-") {
            error = ManifestAt(line.line, at + "every row names its user (\"none\" for nobody)");
            return false;
        }
        if (e.text.empty()) {
            error = ManifestAt(line.line, at + "a row is never empty");
            return false;
        }
        for (const std::string& p : e.params) {
            if (!IsPrintfParam(p)) {
                error = ManifestAt(line.line, at + "unknown parameter \"" + p + "\"");
                return false;
            }
        }
        if (!PrintfParamsMatch(e.text, e.params)) {
            error = ManifestAt(line.line, at + (e.params.empty() ? "a row without parameters cannot hold '%'"
                                                                  : "the row's directives do not match its parameters"));
            return false;
        }
        entries.push_back(e);
    }
    // Too few lines fail here; lines past the last row pass the order check and also fail here.
    if (entries.size() != static_cast<size_t>(kGameTextRows)) {
        error = "the manifest ends at row " + std::to_string(entries.size()) + "; rows 0.." +
                std::to_string(kGameTextRows - 1) + " are needed";
        return false;
    }
    return true;
}

std::vector<std::string> GameTextRows() {
    std::vector<GameTextEntry> entries;
    std::string error;
    if (!ParseGameTextManifest(GameTextManifestText(), entries, error)) {
        throw std::runtime_error("tools/data/gametext.txt: " + error);
    }
    std::vector<std::string> rows;
    for (const GameTextEntry& e : entries) rows.push_back(e.text);
    return rows;
}

std::vector<PqdContainer> GameTextContainers(const std::vector<std::string>& rows, const GameTextExtras& extras) {
    // A wrong row count would leave kGameTextFirstRow pointing outside the vector.
    if (rows.size() != static_cast<size_t>(kGameTextRows)) {
        throw std::runtime_error("the game text needs " + std::to_string(kGameTextRows) + " rows");
    }
    std::vector<PqdContainer> files(kGameTextFiles);
    for (int16_t f = 0; f < kGameTextFiles; ++f) {
        std::vector<TextGroup> groups;
        // Group 0 is the half-open range up to the next file's first row, so the table needs an
        // entry beyond the last file.
        groups.emplace_back(rows.begin() + kGameTextFirstRow[f], rows.begin() + kGameTextFirstRow[f + 1]);
        groups.push_back(extras.captions[f]);
        // Only file 0 gets groups 2 to 4, in this order.
        if (f == 0) {
            groups.push_back(extras.craftTypeNames);
            groups.push_back(extras.list);
            groups.push_back(extras.launchDescriptions);
        }
        PqdAdd(files[static_cast<size_t>(f)], "TEXT", GameTextResourceName(f), TextBytes(groups));
    }
    // Added after the loop, so in file 0 the credits come after the row resource.
    PqdAdd(files[0], "TEXT", "credits", TextBytes(extras.credits));
    return files;
}

}  // namespace tools
