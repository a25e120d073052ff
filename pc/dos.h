// DOS: the file namespace over host folders (drives, paths, streams,
// directory services), DOS memory blocks and the int 21h services.
#pragma once

#include <cstdint>
#include <string>

#include "pc/pc.h"

namespace pc {

class Machine;

enum class DriveKind { HardDisk, Cd };

class Dos {
public:
    explicit Dos(Machine& machine);
    ~Dos();
    void int21(Regs& regs);
    // Maps a drive letter to a host folder.
    void mount(char letter, const std::string& hostRoot, DriveKind kind);
    // The medium of a drive taken out (every operation on the drive fails,
    // streams opened before included) or put back.
    void setMedium(char letter, bool in);

private:
    Machine& machine_;
};

}  // namespace pc
