// The installer's menu frame: the parts that its view loop redraws every
// frame (the description panel with its title and a description of six
// lines, and the six buttons), drawn into the canvas at 640 x 480 and at
// 320 x 200 on the demo CD's resources. Reports the time of one frame's
// redraw and its share of a frame period at 70 Hz ("of_frame").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/present/xbtnpush.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "setup/install/dialog.h"
#include "setup/install/instmain.h"
#include "setup/install/instmenu.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFramePeriodNanos = 1e9 / 70.0;
constexpr int kFrames = 200;

void MenuFrame(benchmark::State& state) {
    const bool low = state.range(0) != 0;
    const fs::path root = fs::temp_directory_path() / ("orvik-bench-installmenu-" + std::to_string(::getpid()));
    tools::DemoTree tree = tools::DemoTreeCreate(root);
    tools::DemoWritePresent(tree);
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    machine.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
    machine.run([&] {
        unsigned drives = 0;
        pc::dosSetDrive(4, &drives);
        pc::chdir("D:\\QENDEMO");
        DisplayWidth = low ? 320 : 640;
        DisplayHeight = low ? 200 : 480;
        if (StartInstaller() == 0) return 1;
        DisplayScale = low ? 2 : 1;
        XPalShow(InstallerStandardPalette);
        XRemapBuild();
        // The panel describing Recommended Install (six lines), and six
        // buttons in the menu's column.
        XRect panel{};
        if (low) {
            XRectSet(&panel, 15, 143, 305, 195);
        } else {
            XRectSet(&panel, 30, 387, 610, 470);
        }
        DescribedMenuItem = INST_MENU_RECOMMENDED;
        std::vector<XInputNode*> buttons;
        std::vector<XRect> rects;
        for (int16_t k = 0; k < 6; ++k) {
            XRect r{};
            if (low) {
                XRectSet(&r, 120, static_cast<int16_t>(67 + 10 * k), 200, static_cast<int16_t>(76 + 10 * k));
            } else {
                XRectSet(&r, 260, static_cast<int16_t>(175 + 15 * k), 380, static_cast<int16_t>(189 + 15 * k));
            }
            buttons.push_back(XBtnPushCreate(nullptr, &r, 0, nullptr, InstallerLine(k), static_cast<int16_t>(19 + k)));
            rects.push_back(r);
        }
        int64_t nanos = 0;
        int64_t frames = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            for (int f = 0; f < kFrames; ++f) {
                DrawMenuPanel(nullptr, &panel, &panel, 1);
                for (size_t k = 0; k < buttons.size(); ++k) DrawInstallerButton(buttons[k], &rects[k], &rects[k], 1);
            }
            nanos += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            frames += kFrames;
        }
        const double perFrame = frames > 0 ? double(nanos) / double(frames) : 0.0;
        state.counters["frame_us"] = perFrame / 1000.0;
        state.counters["of_frame"] = perFrame / kFramePeriodNanos;
        for (XInputNode* b : buttons) XInputDestroyTree(b);
        StopInstaller();
        return 0;
    });
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(MenuFrame)->Arg(0)->Arg(1)->ArgName("low")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
