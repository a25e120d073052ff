/*
 * Builds a demo installation on the host as two drive trees, c and d under the output folder, each
 * holding a QENDEMO folder. DemoTreeCreate wipes and recreates them and must come first. DemoWrite
 * and DemoWritePqd map a host path to its DOS form, write the bytes and record the file in
 * tree.written. DemoBuild runs the part writers on that tree, and DemoPrintSummary reports the
 * record.
 */
#include "tools/lib/demo.h"

#include <stdexcept>

#include "pc/dospath.h"
#include "tools/lib/demo_blueprint.h"
#include "tools/lib/demo_cdvoice.h"
#include "tools/lib/demo_cockpit.h"
#include "tools/lib/demo_combat.h"
#include "tools/lib/demo_computer.h"
#include "tools/lib/demo_flight.h"
#include "tools/lib/demo_flightsound.h"
#include "tools/lib/demo_install.h"
#include "tools/lib/mapicons.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/demo_opening.h"
#include "tools/lib/demo_frontsound.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/demo_scenes.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/demo_register.h"
#include "tools/lib/demo_tourdesk.h"
#include "tools/lib/demo_training.h"
#include "tools/lib/hostfile.h"
#include "tools/lib/modelbank.h"
#include "tools/lib/strings.h"

namespace tools {

namespace fs = std::filesystem;

// These folders are made under both the installed and the CD QENDEMO folder.
const char* const kDemoResourceFolders[6] = {"RESOURCE", "MISSION", "CP320", "CP640", "RES320", "RES640"};

namespace {

// An 8.3 name as the DOS side lists it, already in upper case.
bool IsDosName(const std::string& name) { return pc::fitsDosName(name) && pc::dosUpper(name) == name; }

// "C:\QENDEMO\RESOURCE\TEST.PQD" for a host path under one of the roots.
std::string DosPath(const DemoTree& tree, const fs::path& path) {
    // C: is tried before D:; the first root the path lies below gives the drive.
    for (const auto& [root, drive] : {std::pair{tree.c, 'C'}, std::pair{tree.d, 'D'}}) {
        fs::path relative = path.lexically_relative(root);
        // An empty relative path, or one whose first part is "..", means the path is not below
        // this root.
        if (relative.empty() || *relative.begin() == "..") {
            continue;
        }
        std::string dos;
        dos += drive;
        dos += ':';
        // Each part must already be an upper-case 8.3 name, so out/c/QENDEMO/RESOURCE/TEST.PQD
        // becomes C:\QENDEMO\RESOURCE\TEST.PQD while a lower-case part throws.
        for (const fs::path& part : relative) {
            if (!IsDosName(part.string())) {
                throw std::runtime_error(path.string() + ": '" + part.string() + "' is not an upper-case 8.3 name");
            }
            dos += '\\';
            dos += part.string();
        }
        return dos;
    }
    throw std::runtime_error(path.string() + ": not below the demo tree's drive roots");
}

void MakeFolder(const fs::path& path) {
    std::error_code ec;
    // A folder that already exists is no error; only a failure reported in ec throws.
    fs::create_directories(path, ec);
    if (ec) {
        throw std::runtime_error(path.string() + ": cannot create: " + ec.message());
    }
}

}  // namespace

DemoTree DemoTreeCreate(const fs::path& outdir) {
    DemoTree tree;
    tree.c = outdir / "c";
    tree.d = outdir / "d";
    tree.install = tree.c / "QENDEMO";
    tree.cd = tree.d / "QENDEMO";
    for (const fs::path& root : {tree.c, tree.d}) {
        std::error_code ec;
        // Clears any earlier build; a root that does not exist is passed over without error.
        fs::remove_all(root, ec);
        if (ec) {
            throw std::runtime_error(root.string() + ": cannot remove: " + ec.message());
        }
    }
    for (const char* folder : kDemoResourceFolders) {
        MakeFolder(tree.install / folder);
        MakeFolder(tree.cd / folder);
    }
    // ASTREAM exists only on the CD side.
    MakeFolder(tree.cd / "ASTREAM");
    return tree;
}

void DemoWrite(DemoTree& tree, const fs::path& path, const std::vector<uint8_t>& bytes, const std::string& note) {
    // The DOS path is worked out before writing, so a path outside the roots or with a bad name
    // throws before the file is created.
    std::string dos = DosPath(tree, path);
    std::string error;
    if (!WriteHostFile(path, bytes, error)) {
        throw std::runtime_error(error);
    }
    // A file is recorded only after a successful write, with the byte count that the summary adds
    // up.
    tree.written.push_back({dos, bytes.size(), note});
}

void DemoWritePqd(DemoTree& tree, const fs::path& path, const PqdContainer& container, PqdForm form,
                  const std::string& note) {
    std::vector<uint8_t> bytes;
    std::string error;
    // Encoding errors get the host path as a prefix.
    if (!PqdEncode(container, form, bytes, error)) {
        throw std::runtime_error(path.string() + ": " + error);
    }
    DemoWrite(tree, path, bytes, note);
}

void DemoBuild(DemoTree& tree) {
    // The writers run in this fixed sequence on the same tree.
    DemoWriteTestResources(tree);
    DemoWritePresent(tree);
    DemoWriteStreams(tree);
    DemoWriteScenes(tree);
    DemoWriteOpening(tree);
    DemoWriteFlightData(tree);
    DemoWriteStrings(tree);
    DemoWriteMissions(tree);
    DemoWriteFront(tree);
    DemoWritePreview(tree);
    DemoWriteBlueprint(tree);
    DemoWriteFilmView(tree);
    DemoWriteTraining(tree);
    DemoWriteRegister(tree);
    DemoWriteCombat(tree);
    DemoWriteTourDesk(tree);
    DemoWriteModelBanks(tree);
    DemoWriteCockpits(tree);
    DemoWriteMapIcons(tree);
    DemoWriteInstall(tree);
    DemoWriteOptions(tree);
    DemoWriteSound(tree);
    DemoWriteFlightSound(tree);
    DemoWriteFrontSound(tree);
    DemoWriteComputer(tree);
    DemoWriteCdVoice(tree);
}

void DemoPrintSummary(const DemoTree& tree, std::ostream& out) {
    // The total is summed in 64 bits over every recorded file.
    uint64_t total = 0;
    for (const DemoFileNote& f : tree.written) {
        out << "  " << f.dosPath << "  " << f.size << " bytes  " << f.note << "\n";
        total += f.size;
    }
    out << tree.written.size() << " files, " << total << " bytes: C: is " << tree.c.string() << ", D: is "
        << tree.d.string() << "\n";
}

}  // namespace tools
