/*
 * Implements the pqd command. PqdToolRun parses options and operands, then runs Pack, List or
 * Extract, which report problems by throwing Failure; its one try block turns a Failure or a
 * filesystem error into exit code 1 with a message. Pack gathers a container from a DIR/TYPE/NAME
 * tree or from a manifest and writes it. Extract writes the same tree back, so the two round-trip.
 * Types are padded with spaces to four characters on the way in and stripped of trailing spaces on
 * the way out.
 */
#include "tools/lib/pqdtool.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "tools/lib/hostfile.h"
#include "tools/lib/pqd.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: pqd pack [--headerless] OUT.PQD DIR\n"
    "       pqd pack [--headerless] OUT.PQD --manifest FILE\n"
    "       pqd list [--headerless] FILE.PQD\n"
    "       pqd extract [--headerless] FILE.PQD OUTDIR\n"
    "\n"
    "pack DIR: every file DIR/TYPE/NAME becomes a resource of type TYPE and name\n"
    "  NAME (1 to 8 characters); a TYPE folder of fewer than 4 characters is padded\n"
    "  with spaces (RAW is \"RAW \"). Resources go in order of type, then name, in\n"
    "  byte order.\n"
    "extract writes that layout (a resource shadowed by an earlier one of the same\n"
    "  type and name is left out); packing it again gives the same resources.\n"
    "pack --manifest FILE: one resource per line, \"TYPE NAME HOSTFILE\", in file\n"
    "  order; HOSTFILE (the rest of the line) is relative to the manifest's folder;\n"
    "  empty lines and lines starting with # are skipped.\n"
    "--headerless: resources back to back without the RMAP header and directory.\n";

// Thrown by every step below and caught only in PqdToolRun, which prints its message.
struct Failure {
    std::string message;
};

// A type as written in a folder name or a manifest: padded to 4 with spaces.
// `where` names the folder or manifest line in a refusal.
std::string TypeFromText(const std::string& text, const std::string& where) {
    std::string type = text;
    // "RAW" becomes "RAW "; text of more than 4 characters is left as it is, and PqdCheckType
    // refuses it.
    if (type.size() < PQD_TYPE_SIZE) {
        type.append(PQD_TYPE_SIZE - type.size(), ' ');
    }
    std::string error;
    if (!PqdCheckType(type, error)) {
        throw Failure{where + ": " + error};
    }
    return type;
}

std::vector<uint8_t> ReadOrFail(const fs::path& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadHostFile(path, bytes, error)) {
        throw Failure{error};
    }
    return bytes;
}

void AddChecked(PqdContainer& container, const std::string& type, const std::string& name, const fs::path& from) {
    std::string error;
    if (!PqdCheckName(name, error)) {
        throw Failure{from.string() + ": " + error};
    }
    PqdAdd(container, type, name, ReadOrFail(from));
}

std::vector<fs::directory_entry> SortedEntries(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        throw Failure{dir.string() + ": cannot list: " + ec.message()};
    }
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& e : it) {
        entries.push_back(e);
    }
    // Compares file name strings by char, giving the byte order the usage promises; a directory
    // iterator's own order is unspecified.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().string() < b.path().filename().string();
    });
    return entries;
}

PqdContainer GatherFolder(const fs::path& dir) {
    PqdContainer container;
    std::vector<std::pair<std::string, fs::path>> types;
    for (const fs::directory_entry& e : SortedEntries(dir)) {
        // Anything other than a folder at the top level is refused rather than skipped.
        if (!e.is_directory()) {
            throw Failure{e.path().string() + ": not a type folder (expected DIR/TYPE/NAME)"};
        }
        types.emplace_back(TypeFromText(e.path().filename().string(), e.path().string()), e.path());
    }
    // Sorted again by the padded type, so the order follows the type as packed; two folders that
    // pad to the same type fall back to their path order.
    std::sort(types.begin(), types.end());
    for (const auto& [type, folder] : types) {
        for (const fs::directory_entry& e : SortedEntries(folder)) {
            if (!e.is_regular_file()) {
                throw Failure{e.path().string() + ": not a regular file"};
            }
            // The file name is the resource name, refused unless it is 1 to 8 printable
            // characters.
            AddChecked(container, type, e.path().filename().string(), e.path());
        }
    }
    return container;
}

PqdContainer GatherManifest(const fs::path& manifest) {
    std::vector<uint8_t> bytes = ReadOrFail(manifest);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    PqdContainer container;
    std::string line;
    // `number` counts every line, skipped ones included, so messages point at the manifest's real
    // line.
    for (int number = 1; std::getline(in, line); ++number) {
        // Drops the carriage return of a CRLF line so that it does not end up in the host file
        // name.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream fields(line);
        std::string type, name, file;
        fields >> type;
        // A blank line leaves `type` empty; a first field starting with # marks a comment.
        if (type.empty() || type[0] == '#') {
            continue;
        }
        // The host file is the rest of the line after the name, so it may contain spaces; only
        // trailing spaces and tabs are trimmed. Example: "RAW MAP1 maps/level one.bin " packs
        // maps/level one.bin as type "RAW " and name "MAP1".
        fields >> name >> std::ws;
        std::getline(fields, file);
        while (!file.empty() && (file.back() == ' ' || file.back() == '\t')) {
            file.pop_back();
        }
        std::string where = manifest.string() + ":" + std::to_string(number);
        if (name.empty() || file.empty()) {
            throw Failure{where + ": expected \"TYPE NAME HOSTFILE\""};
        }
        std::string packedType = TypeFromText(type, where);
        std::string error;
        if (!PqdCheckName(name, error)) {
            throw Failure{where + ": " + error};
        }
        // Relative host paths are resolved against the manifest's folder, not the working
        // directory.
        fs::path from = fs::path(file).is_absolute() ? fs::path(file) : manifest.parent_path() / file;
        PqdAdd(container, packedType, name, ReadOrFail(from));
    }
    return container;
}

PqdContainer ReadContainer(const std::string& path, PqdForm form) {
    PqdContainer container;
    std::string error;
    if (!PqdReadFile(path, form, container, error)) {
        throw Failure{error};
    }
    return container;
}

void Pack(const std::string& path, const std::string& source, bool manifest, PqdForm form, std::ostream& out) {
    PqdContainer container = manifest ? GatherManifest(source) : GatherFolder(source);
    std::string error;
    if (!PqdWriteFile(path, container, form, error)) {
        throw Failure{error};
    }
    out << path << ": " << container.resources.size() << " resources\n";
}

void List(const std::string& path, PqdForm form, std::ostream& out) {
    PqdContainer container = ReadContainer(path, form);
    out << path << ": " << container.resources.size() << " resources ("
        << (form == PqdForm::Directory ? "directory" : "headerless") << ")\n";
    out << "    #  type  name        position        size\n";
    for (size_t i = 0; i < container.resources.size(); ++i) {
        const PqdResource& r = container.resources[i];
        // std::left pads the type and name on the right, and std::right is restored for the
        // numeric columns.
        out << std::setw(5) << i << "  " << std::left << std::setw(4) << PqdPrintable(r.type) << "  "
            << std::setw(8) << PqdPrintable(r.name) << std::right << "  " << std::setw(10)
            << PqdDataPosition(container, form, i) << "  " << std::setw(10) << r.data.size() << "\n";
    }
}

// A type or name used as a host folder or file name: no separators, not
// empty, not "." or "..", printable only.
bool SafeComponent(const std::string& text) {
    if (text.empty() || text == "." || text == "..") {
        return false;
    }
    // Refuses path separators and control or non-ASCII bytes as well as "." and "..", so each type
    // or name is used as a single path component.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '/' && c != '\\'; });
}

void Extract(const std::string& path, const std::string& outdir, PqdForm form, std::ostream& out,
             std::ostream& err) {
    PqdContainer container = ReadContainer(path, form);
    size_t written = 0;
    for (size_t i = 0; i < container.resources.size(); ++i) {
        const PqdResource& r = container.resources[i];
        std::string folder = r.type;
        // Trailing spaces are stripped, so type "RAW " is written to folder RAW, which pack pads
        // back to "RAW ".
        while (!folder.empty() && folder.back() == ' ') {
            folder.pop_back();
        }
        std::string label = "resource " + std::to_string(i) + " ('" + PqdPrintable(r.type) + "' '" +
                            PqdPrintable(r.name) + "')";
        // Checked before the shadow test, so an unusable type or name stops the extract even for a
        // shadowed resource, after the earlier files are already written.
        if (!SafeComponent(folder) || !SafeComponent(r.name)) {
            throw Failure{label + ": its type or name cannot be a host file name"};
        }
        // Finds the first resource with this type and name. Only that one is written, since a
        // later one would overwrite its file, and packing the tree again could not restore both.
        auto first = std::find_if(container.resources.begin(), container.resources.end(),
                                  [&](const PqdResource& o) { return o.type == r.type && o.name == r.name; });
        if (first != container.resources.begin() + static_cast<std::ptrdiff_t>(i)) {
            err << "pqd: " << label << " is shadowed by resource " << (first - container.resources.begin())
                << " of the same type and name: not extracted\n";
            continue;
        }
        std::error_code ec;
        fs::create_directories(fs::path(outdir) / folder, ec);
        if (ec) {
            throw Failure{(fs::path(outdir) / folder).string() + ": cannot create: " + ec.message()};
        }
        std::string error;
        if (!WriteHostFile(fs::path(outdir) / folder / r.name, r.data, error)) {
            throw Failure{error};
        }
        ++written;
    }
    out << outdir << ": " << written << " resources extracted\n";
}

}  // namespace

int PqdToolRun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PqdForm form = PqdForm::Directory;
    std::vector<std::string> operands;
    bool manifest = false;
    // Options may appear anywhere among the arguments; a lone "-" is kept as an operand.
    for (const std::string& a : args) {
        if (a == "--headerless") {
            form = PqdForm::Headerless;
        } else if (a == "--manifest") {
            manifest = true;
        } else if (a.size() > 1 && a[0] == '-') {
            err << "pqd: unknown option " << a << "\n" << kUsage;
            return 2;
        } else {
            operands.push_back(a);
        }
    }
    // The first operand is the command; the ones after it are its operands.
    std::string command = operands.empty() ? "" : operands.front();
    if (!operands.empty()) {
        operands.erase(operands.begin());
    }
    // Only pack takes --manifest; pack and extract need two operands, and list needs one.
    bool usable = (command == "pack" && operands.size() == 2) || (command == "list" && operands.size() == 1 && !manifest) ||
                  (command == "extract" && operands.size() == 2 && !manifest);
    if (!usable) {
        err << kUsage;
        return 2;
    }
    try {
        if (command == "pack") {
            Pack(operands[0], operands[1], manifest, form, out);
        } else if (command == "list") {
            List(operands[0], form, out);
        } else {
            Extract(operands[0], operands[1], form, out, err);
        }
    } catch (const Failure& f) {
        err << "pqd: " << f.message << "\n";
        return 1;
    } catch (const fs::filesystem_error& e) {
        err << "pqd: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace tools
