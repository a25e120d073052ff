// A machine with the music engine loaded from the demo bundle's modules and
// initialised, sounds served from memory by handle, and the audio kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/kalix/kalix.h"
#include "pc/kalix/kxengine.h"
#include "pc/kalix/kxini.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tools/lib/kxbundle.h"
#include "tools/lib/kxseq.h"
#include "tools/lib/lxmodule.h"
#include "tools/lib/voc.h"

namespace kxtest {

// This value is programmed into timer channel 0. At the PC timer's 1193182 Hz input this gives
// about 250 interrupts a second.
constexpr uint16_t kDivisor = 4773;
// Audio frames one service call renders on average (two ticks of 4773).
constexpr double kFramesPerCall = 44100.0 * 2 * kDivisor / 1193182.0;

// A failed encode is reported with EXPECT_TRUE, and the bytes, possibly empty, are still returned.
inline std::vector<uint8_t> Module(const std::string& name, bool engine, uint32_t moduleClass) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::LxEncode(tools::KxModule(name, engine, moduleClass), bytes, error)) << error;
    return bytes;
}

inline std::vector<uint8_t> Sequence(const tools::KxSeqSpec& spec) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::KxSeqEncode(spec, bytes, error)) << error;
    return bytes;
}

// A tone of n samples at 11,025 Hz.
inline std::vector<int16_t> Tone(size_t n, int16_t amplitude = 12000) {
    std::vector<int16_t> s(n);
    // A square wave whose sign flips every 12 samples, a period of 24 samples.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>((i / 12) % 2 ? amplitude : -amplitude);
    return s;
}

class KalixTest : public ::testing::Test {
protected:
    void SetUp() override { Boot(true, true); }
    // `current_` is cleared before the machine is destroyed, because the static `DataOf` and
    // `SizeOf` read the sounds through it.
    void TearDown() override {
        current_ = nullptr;
        machine_.reset();
    }

    // A fresh machine and engine with the music and/or the digital driver.
    void Boot(bool music, bool digital) {
        // The previous machine and everything started on it are dropped first, so every Boot
        // starts from nothing.
        current_ = nullptr;
        machine_.reset();
        pc::MachineConfig config;
        config.echoStdout = false;
        machine_ = std::make_unique<pc::Machine>(config);
        current_ = this;
        // The control word 0x36 selects channel 0 with low byte then high byte, so the two writes
        // to 0x40 must follow in that order. Without them the timer runs at its default rate.
        pc::outp(0x43, 0x36);
        pc::outp(0x40, kDivisor & 0xFF);
        pc::outp(0x40, kDivisor >> 8);
        // Rendered frames are kept as interleaved stereo so tests can read them through `Audio()`.
        machine_->audio().keep(true);
        std::string error;
        ASSERT_TRUE(tools::LxLoad(Module("kalix.eng", true, pc::KX_CLASS_ENGINE), engine_, error)) << error;
        ASSERT_TRUE(tools::LxLoad(Module("music.drv", false, pc::KX_CLASS_MUSIC), music_, error)) << error;
        ASSERT_TRUE(tools::LxLoad(Module("digital.drv", false, pc::KX_CLASS_DIGITAL), digital_, error)) << error;
        // Zeroing the record leaves 0 in every slot that is not written below.
        std::memset(&record_, 0, sizeof record_);
        SetEntry(entry1_, "music.drv");
        SetEntry(entry2_, "digital.drv");
        record_.slot[pc::KX_SLOT_SOUND_DATA] = reinterpret_cast<intptr_t>(&DataOf);
        record_.slot[pc::KX_SLOT_SOUND_SIZE] = reinterpret_cast<intptr_t>(&SizeOf);
        record_.slot[pc::KX_SLOT_PERIOD] = 8060;
        record_.slot[pc::KX_SLOT_ENGINE] = reinterpret_cast<intptr_t>(engine_.address());
        // Drivers fill consecutive slots from KX_SLOT_DRIVER1, with each driver's entry buffer two
        // slots after it. With music off, the digital driver takes the first slot.
        int slot = pc::KX_SLOT_DRIVER1;
        if (music) {
            record_.slot[slot] = reinterpret_cast<intptr_t>(music_.address());
            record_.slot[slot + 2] = reinterpret_cast<intptr_t>(entry1_);
            ++slot;
        }
        if (digital) {
            record_.slot[slot] = reinterpret_cast<intptr_t>(digital_.address());
            record_.slot[slot + 2] = reinterpret_cast<intptr_t>(entry2_);
        }
        record_.slot[12] = 1;
        record_.slot[13] = 4;
        entry_ = pc::kalixBind(engine_.address());
        ASSERT_NE(entry_, nullptr);
        // Initialise must answer 0, so every test starts with a bound, initialised engine and no
        // sounds playing.
        ASSERT_EQ(Op(pc::KX_OP_INITIALIZE, {reinterpret_cast<intptr_t>(&record_)}), 0);
    }

    static void SetEntry(uint8_t (&entry)[46], const char* name) {
        std::memset(entry, 0, sizeof entry);
        // At most 13 characters are copied. The buffer is zeroed first and holds 46 bytes, so the
        // name always ends in a NUL.
        std::strncpy(reinterpret_cast<char*>(entry), name, 13);
    }

    intptr_t Op(int32_t op, std::initializer_list<intptr_t> args) {
        // The arguments are copied into a vector so the entry point gets a contiguous array and
        // its count.
        std::vector<intptr_t> a(args);
        return entry_(op, a.data(), static_cast<int32_t>(a.size()));
    }
    intptr_t Get(intptr_t sound, intptr_t param) { return Op(pc::KX_OP_GET_PARAM, {sound, param}); }
    intptr_t Set(intptr_t sound, intptr_t param, intptr_t value) { return Op(pc::KX_OP_SET_PARAM, {sound, param, value}); }
    intptr_t Start(intptr_t sound, intptr_t priority = 0) { return Op(pc::KX_OP_START_SOUND, {sound, priority}); }
    bool Playing(intptr_t sound) { return Get(sound, pc::KX_PARAM_PLAYING) > 0; }

    // Service calls, as the game's timer callback makes them.
    void Service(int calls = 1) {
        // The routine's address is the one Initialise wrote into the record. Before a successful
        // initialise the slot holds 0 and the assertion fails.
        auto routine = reinterpret_cast<pc::KxServiceRoutine>(record_.slot[pc::KX_SLOT_SERVICE]);
        ASSERT_NE(routine, nullptr);
        for (int i = 0; i < calls; ++i) routine();
    }
    // Service calls for about `seconds` of audio.
    void Run(double seconds) { Service(static_cast<int>(seconds * 44100.0 / kFramesPerCall + 0.5)); }

    void AddSound(intptr_t handle, std::vector<uint8_t> bytes) {
        // Replacing a sound's bytes also lifts any earlier `Reveal` limit on that handle.
        sounds_[handle] = std::move(bytes);
        visible_.erase(handle);
    }
    // Only the first n bytes are there yet (a streamed sound).
    void Reveal(intptr_t handle, size_t n) { visible_[handle] = n; }

    pc::KalixEngine& Engine() { return machine_->kalix(); }
    std::vector<int16_t>& Audio() { return machine_->audio().kept; }

    // Unknown handles answer 0. The pointer stays valid until `AddSound` replaces that handle's
    // bytes or the fixture goes away.
    static intptr_t DataOf(intptr_t handle) {
        auto it = current_->sounds_.find(handle);
        return it == current_->sounds_.end() ? 0 : reinterpret_cast<intptr_t>(it->second.data());
    }
    static intptr_t SizeOf(intptr_t handle) {
        auto it = current_->sounds_.find(handle);
        if (it == current_->sounds_.end()) return 0;
        auto v = current_->visible_.find(handle);
        // A revealed limit is reported as given, without being checked against the real size.
        return static_cast<intptr_t>(v == current_->visible_.end() ? it->second.size() : v->second);
    }

    std::unique_ptr<pc::Machine> machine_;
    tools::LxImage engine_, music_, digital_;
    uint8_t entry1_[46] = {}, entry2_[46] = {};
    pc::KxInitRecord record_{};
    pc::KxEntry entry_ = nullptr;
    std::map<intptr_t, std::vector<uint8_t>> sounds_;
    std::map<intptr_t, size_t> visible_;
    // Static because the engine calls back through plain function pointers that carry only a
    // handle, so only one fixture can be current at a time.
    static inline KalixTest* current_ = nullptr;
};

// The first frame from `from` on whose either channel's magnitude reaches
// `threshold`; -1 when none.
inline long FirstLoud(const std::vector<int16_t>& audio, size_t from = 0, int threshold = 64) {
    // Frame f occupies samples 2f (left) and 2f + 1 (right). The loop stops before an incomplete
    // last frame.
    for (size_t f = from; 2 * f + 1 < audio.size(); ++f)
        if (std::abs(audio[2 * f]) >= threshold || std::abs(audio[2 * f + 1]) >= threshold) return static_cast<long>(f);
    return -1;
}

// Sum of |sample| of one channel (0 left, 1 right) over frames [from, to).
inline int64_t Energy(const std::vector<int16_t>& audio, int channel, size_t from = 0, size_t to = SIZE_MAX) {
    int64_t sum = 0;
    // `to` is clipped to the audio's length, and `channel` must be 0 or 1.
    for (size_t f = from; f < to && 2 * f + 1 < audio.size(); ++f) sum += std::abs(audio[2 * f + channel]);
    return sum;
}

}  // namespace kxtest
