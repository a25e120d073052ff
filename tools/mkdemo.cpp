// mkdemo OUTDIR: writes the demo data set, OUTDIR/c for the hard disk C: and
// OUTDIR/d for the CD D:. Both are deleted and written again on every run,
// and every run writes the same bytes.
#include <exception>
#include <iostream>

#include "tools/lib/demo.h"
#include "tools/lib/demo_scenes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mkdemo OUTDIR\n"
                     "  writes OUTDIR/c (drive C:, with \\QENDEMO installed) and OUTDIR/d (the CD,\n"
                     "  drive D:, with \\QENDEMO); both are replaced.\n";
        return 2;
    }
    try {
        tools::DemoTree tree = tools::DemoTreeCreate(argv[1]);
        tools::DemoBuild(tree);
        tools::DemoWriteSceneVideos(tree);
        tools::DemoWriteFilms(tree);
        tools::DemoPrintSummary(tree, std::cout);
    } catch (const std::exception& e) {
        std::cerr << "mkdemo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
