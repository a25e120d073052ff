// Files named like films (.CLP) in the install folder, for the film screen's
// directory list. Their content is a placeholder until films are written:
// only their names and sizes matter so far.
#include "tools/lib/demo.h"

namespace tools {

void DemoWriteFilms(DemoTree& tree) {
    struct Film {
        const char* name;
        size_t size;  // 1024 bytes list as 1 KB, 1025 as 2 KB
    };
    const Film films[] = {{"FILM1.CLP", 1024}, {"FILM2.CLP", 1025}, {"FILM3.CLP", 5000}};
    for (const Film& film : films) {
        std::vector<uint8_t> bytes(film.size);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<uint8_t>(i * 31 + film.size);
        }
        DemoWrite(tree, tree.install / film.name, bytes, "placeholder film for the directory list");
    }
}

}  // namespace tools
