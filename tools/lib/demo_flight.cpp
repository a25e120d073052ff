/*
 * Writes each of the four flight fonts under its layout's file name, and the flight palette
 * VGA.PAC, into the root of both the install tree and the CD tree.
 */
#include "tools/lib/demo_flight.h"

#include "tools/lib/flightfont.h"
#include "tools/lib/flightpal.h"

namespace tools {

void DemoWriteFlightData(DemoTree& tree) {
    const FlightFont fonts[4] = {FlightFont::Tiny, FlightFont::Micro, FlightFont::Tiny64, FlightFont::Micro64};
    for (const auto& root : {tree.install, tree.cd}) {
        for (FlightFont font : fonts) {
            const FlightFontLayout layout = FlightFontLayoutOf(font);
            // The description takes its last character from the same layout that names the file.
            DemoWrite(tree, root / layout.fileName, FlightFontFile(font),
                      "flight font, characters 32.." + std::to_string(layout.lastCharacter));
        }
        DemoWrite(tree, root / "VGA.PAC", FlightPaletteFile(), "flight palette, entries 64..255");
    }
}

}  // namespace tools
