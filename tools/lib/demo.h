// The demo data set: a hard disk tree for C: and a CD tree for D:, every
// file made in code. Each content area has its writer (demo_*.cpp) and
// DemoBuild calls them in order; a new file format adds its writer there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tools/lib/pqd.h"

namespace tools {

struct DemoFileNote {
    std::string dosPath;  // "C:\QENDEMO\RESOURCE\TEST.PQD"
    uint64_t size;
    std::string note;
};

struct DemoTree {
    std::filesystem::path c;        // host root of C:, the hard disk
    std::filesystem::path d;        // host root of D:, the CD
    std::filesystem::path install;  // C:\QENDEMO
    std::filesystem::path cd;       // D:\QENDEMO
    std::vector<DemoFileNote> written;
};

// The resource folders of the installed tree, also carried by the CD.
extern const char* const kDemoResourceFolders[6];

// Deletes OUTDIR/c and OUTDIR/d (nothing else) and makes the empty folder
// layout. Throws std::runtime_error when it cannot.
DemoTree DemoTreeCreate(const std::filesystem::path& outdir);

// Writes a file under tree.c or tree.d and notes it for the summary. Every
// component below the drive root must be an upper-case 8.3 name (the DOS
// side lists only those). Throws std::runtime_error when it cannot.
void DemoWrite(DemoTree& tree, const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
               const std::string& note);
void DemoWritePqd(DemoTree& tree, const std::filesystem::path& path, const PqdContainer& container,
                  PqdForm form, const std::string& note);

// Every content area, in order (the flight files and the install files have
// their writers in demo_flight.h and demo_install.h).
void DemoBuild(DemoTree& tree);
// The demo films, flown on a tree DemoBuild has written, on a machine of
// their own (no other machine may be alive): demo_films.cpp.
void DemoWriteFilms(DemoTree& tree);
void DemoWriteTestResources(DemoTree& tree);  // demo_resources.cpp

void DemoWriteStreams(DemoTree& tree);        // demo_streams.cpp
// A noise byte of (x, y, z), for pictures made in code (demo_streams.cpp).
uint8_t DemoNoise(int x, int y, int z);
void DemoWriteOptions(DemoTree& tree);        // demo_options.cpp
void DemoWriteFront(DemoTree& tree);          // demo_front.cpp: career texts, game text, CONVOY.QEN

void DemoPrintSummary(const DemoTree& tree, std::ostream& out);

}  // namespace tools
