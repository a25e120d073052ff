/*
 * Writes the default in-flight options file, to the installed tree only.
 */
#include "tools/lib/demo.h"
#include "tools/lib/optionscfg.h"

namespace tools {

void DemoWriteOptions(DemoTree& tree) {
    DemoWrite(tree, tree.install / "OPTIONS.CFG", DefaultOptionsCfgFile(),
              "in-flight options: the defaults, brightness step 0");
}

}  // namespace tools
