// The library started as the game starts it, in C:\QENDEMO of a demo tree
// on a stand-in PC (C: the install, D: the CD), with the shell's palette and
// fonts: the ground of the front-end screens' benchmarks. The writer fills
// the tree; `start` and `stop` run after the start and before the end. The
// small-block pool is the test fixtures' size unless given.
#pragma once

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "game/front/libstart.h"
#include "game/front/shell.h"
#include "game/front/startenv.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xfont.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"

struct FrontGround {
    std::filesystem::path root;
    tools::DemoTree tree;
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};
    XResFile* shell = nullptr;
    std::function<void()> stop;

    FrontGround(const std::string& name, const std::function<void(tools::DemoTree&)>& write, int32_t poolBytes,
                const std::function<void()>& start = {}, std::function<void()> stopFirst = {},
                int32_t pointerPoolBytes = 20480)
        : root(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))),
          stop(std::move(stopFirst)) {
        tree = tools::DemoTreeCreate(root);
        tools::DemoWritePresent(tree);
        write(tree);
        machine.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        machine.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
        XMemStartup(&pools, pointerPoolBytes, 20480, poolBytes, 1);
        InstallDrive = 'C';
        std::strcpy(InstallDirectory, "QENDEMO");
        InstallKind = 1;
        machine.run([&] {
            XLibStart();
            unsigned drives = 0;
            pc::dosSetDrive(3, &drives);
            pc::chdir("C:\\QENDEMO");
            StartLibrary(&pools);
            XTimerPacingOff();
            shell = OpenResourceFile("dravon.pqd");
            XPalShow(XPalLoad("standard"));
            XRemapBuild();
            XFontLoad("font8", 0);
            XFontLoad("font6", 1);
            if (start) start();
            return 0;
        });
    }
    ~FrontGround() {
        machine.run([&] {
            if (stop) stop();
            XPalFreeChain(XPalGetList());
            if (shell != nullptr) XResCloseFile(shell);
            StopLibrary();
            return 0;
        });
        XMemRelease(&pools);
        std::filesystem::remove_all(root);
    }
    FrontGround(const FrontGround&) = delete;
    FrontGround& operator=(const FrontGround&) = delete;
};
