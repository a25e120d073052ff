// The PQD packer, lister and extractor behind the `pqd` program, callable
// in-process so that tests run it without a child process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// args are the program's arguments without the program name. Returns the
// exit code: 0 done, 1 failed (a message on err), 2 bad usage (usage on err).
int PqdToolRun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
