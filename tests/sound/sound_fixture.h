// A machine with a scratch hard disk as C: (the current drive), the files
// of the engine's bundle and configuration made by our writers, a counting
// allocator for the loader, and a recording engine entry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/sound/gamesnd.h"
#include "game/sound/kalix.h"
#include "game/sound/kxloader.h"
#include "pc/dos.h"
#include "pc/kalix/kalix.h"
#include "pc/kalix/kxengine.h"
#include "pc/kalix/kxini.h"
#include "pc/kalix/kxmodule.h"
#include "pc/machine.h"
#include "tests/front/hostdisk.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/kxbundle.h"
#include "tools/lib/lxmodule.h"

namespace soundtest {

// The loader's allocator in tests: counts live blocks, and can refuse the
// n-th request (from 0).
struct Counting {
    static inline int live = 0;
    static inline int requests = 0;
    static inline int refuse = -1;
    static void Reset() {
        live = 0;
        requests = 0;
        refuse = -1;
    }
    static void* Allocate(size_t bytes) {
        if (requests++ == refuse) return nullptr;
        ++live;
        return std::malloc(bytes);
    }
    static void Release(void* address) {
        if (address == nullptr) return;
        --live;
        std::free(address);
    }
};

inline std::vector<uint8_t> ModuleBytes(const tools::LxModule& module) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::LxEncode(module, bytes, error)) << error;
    return bytes;
}

inline std::vector<uint8_t> Module(const std::string& name, bool engine, uint32_t moduleClass, int objects = 3) {
    return ModuleBytes(tools::KxModule(name, engine, moduleClass, objects));
}

// kalix.eng, music.drv and digital.drv, accepting the demo's build window.
inline tools::KxBundle Bundle() {
    tools::KxBundle b;
    b.files.push_back({"kalix.eng", Module("kalix.eng", true, pc::KX_CLASS_ENGINE)});
    b.files.push_back({"music.drv", Module("music.drv", false, pc::KX_CLASS_MUSIC, 2)});
    b.files.push_back({"digital.drv", Module("digital.drv", false, pc::KX_CLASS_DIGITAL, 2)});
    return b;
}

inline std::vector<uint8_t> BundleBytes(const tools::KxBundle& bundle) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::KxBundleEncode(bundle, bytes, error)) << error;
    return bytes;
}

inline pc::KxIniEntry IniEntry(const std::string& name, uint8_t mark = 0) {
    pc::KxIniEntry e;
    e.name = name;
    e.settings.fill(mark);
    return e;
}

// First driver music.drv, second digital.drv, one entry each.
inline pc::KxIni Ini() {
    pc::KxIni ini;
    ini.first = "music.drv";
    ini.second = "digital.drv";
    ini.entries = {IniEntry("music.drv", 1), IniEntry("digital.drv", 2)};
    return ini;
}

inline uint32_t Low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline uint32_t U32At(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

class SoundTest : public ProgramStateTest {
public:
    void SetUp() override {
        ProgramStateTest::SetUp();
        Counting::Reset();
        machine_.reset();
        machine_ = std::make_unique<pc::Machine>(QuietMachine());
        machine_->dos().mount('C', disk_.path.string(), pc::DriveKind::HardDisk);
    }
    void TearDown() override {
        KxUnloadEngine();
        ResetProgramState();
        machine_.reset();
    }

    // A file on C: (a DOS path from the root, "QENDEMO\KALIX.INI").
    void Put(const std::string& dosPath, const std::vector<uint8_t>& bytes) {
        std::string host = dosPath;
        for (char& c : host)
            if (c == '\\') c = '/';
        PutHostFile(disk_.path / host, std::string(bytes.begin(), bytes.end()));
    }
    void PutBundle(const tools::KxBundle& bundle, const std::string& at = "KALIX.EXE") { Put(at, BundleBytes(bundle)); }
    void PutIni(const pc::KxIni& ini, const std::string& at = "KALIX.INI") { Put(at, pc::kxIniEncode(ini)); }

    int16_t Load(const char* bundle = "kalix.exe", const char* config = "kalix.ini") {
        return KxLoadEngine("", bundle, config, Counting::Allocate, Counting::Release);
    }

    // Runs code that may end the program: its exit code, or 7 when it returned.
    int RunToEnd(const std::function<void()>& body) {
        machine_->clearStdout();
        return machine_->run([&] {
            body();
            return 7;
        });
    }

    ScratchDir disk_;
    std::unique_ptr<pc::Machine> machine_;
};

// A recording engine entry: every call's operation and arguments; answers
// from a table by operation (default 0).
struct Recorder {
    struct Call {
        int32_t op;
        std::vector<intptr_t> args;
    };
    static inline std::vector<Call> calls;
    static inline intptr_t answers[pc::KX_OP_COUNT] = {};
    static void Reset() {
        calls.clear();
        for (intptr_t& a : answers) a = 0;
    }
    static intptr_t Entry(int32_t op, const intptr_t* args, int32_t count) {
        calls.push_back({op, std::vector<intptr_t>(args, args + count)});
        return op >= 0 && op < pc::KX_OP_COUNT ? answers[op] : -1;
    }
    static std::vector<int32_t> Ops() {
        std::vector<int32_t> ops;
        for (const Call& c : calls) ops.push_back(c.op);
        return ops;
    }
};

}  // namespace soundtest
