// The test ground of films: the test images, palettes and placeholder
// sounds of the demo data in a container, films written with the film
// writer, a sound driver that records what it is asked, and the counts of
// memory in use, which a refused film must leave as they were.
#pragma once

#include <string>
#include <vector>

#include "lib/platform/xmem.h"
#include "lib/present/xfilm.h"
#include "lib/present/xsndobj.h"
#include "pc/dos.h"
#include "tests/present/fade_fixture.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/film.h"

namespace presenttest {

struct SoundCall {
    int16_t operation;
    const XSoundObject* object;
    int16_t a, b;
    bool operator==(const SoundCall&) const = default;
};

inline std::vector<SoundCall>& SoundLog() {
    static std::vector<SoundCall> log;
    return log;
}

inline int32_t RecordSound(int16_t operation, XSoundObject* object, int16_t a, int16_t b) {
    SoundLog().push_back({operation, object, a, b});
    return 0;
}

// Memory in use: handles, small blocks, locks and open files.
struct InUse {
    int32_t handles, pointers, locks, files;
    bool operator==(const InUse&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const InUse& u) {
    return out << u.handles << " handles, " << u.pointers << " pointers, " << u.locks << " locks, " << u.files
               << " files";
}

class FilmFixture : public FadeFixture {
protected:
    void SetUp() override {
        FadeFixture::SetUp();
        SoundLog().clear();
        XSndObjSetDriver(RecordSound);
    }

    // The container of the test resources: the test cels and ANIM
    // "frames", PLTT "partial" and "cycling", VOIC "chime", GMID "theme".
    static tools::PqdContainer Resources() {
        tools::PqdContainer c;
        tools::DemoAddTestCels(c);
        tools::DemoAddTestPalettes(c);
        tools::PqdAdd(c, "VOIC", "chime", tools::SoundPlaceholderBytes("chime", 64));
        tools::PqdAdd(c, "GMID", "theme", tools::SoundPlaceholderBytes("theme", 64));
        return c;
    }
    // Registers the resources with these films' bytes (FILM name -> bytes).
    void RegisterFilms(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& films) {
        tools::PqdContainer c = Resources();
        for (const auto& [name, bytes] : films) tools::PqdAdd(c, "FILM", name, bytes);
        Register(c, "F" + std::to_string(registered.size()) + ".PQD");
    }
    // Registers the film as "t" and loads it over the canvas; `unloaded`
    // holds the memory in use just before the load.
    XFilm* Load(const tools::Film& film, XFilmBlockHook hook = nullptr) {
        RegisterFilms({{"t", tools::FilmBytes(film)}});
        unloaded = Counts();
        return XFilmLoadEx("t", P(Rect(0, 0, 320, 200)), 0, 0, 0, hook);
    }

    InUse Counts() const {
        return InUse{XMemHandleCount, XMemPointerCount, XMemLockCount, static_cast<int32_t>(machine->dos().openFiles())};
    }

    // The object of block i.
    static void* Object(XFilm* film, int16_t i) {
        const XHandle table = XFilmGetBlockTable(film);
        if (table == 0 || i >= film->blockCount) return nullptr;
        const auto* t = static_cast<const uint8_t*>(XMemHdlLock(table));
        const auto h = static_cast<XHandle>(t[2 * i] | (t[2 * i + 1] << 8));
        XMemHdlUnlock(table);
        if (h == 0) return nullptr;
        auto* block = static_cast<XFilmBlock*>(XMemHdlLock(h));
        void* object = block->object;
        XMemHdlUnlock(h);
        return object;
    }
    static XActor* ActorOf(XFilm* film, int16_t i) { return static_cast<XActor*>(Object(film, i)); }

    // One block of a film.
    static tools::FilmBlock Block(const char* type, const char* name, uint16_t kind, const tools::FilmStream& s) {
        return tools::FilmBlock{type, name, kind, s.Bytes()};
    }
    static tools::Film FilmOf(uint16_t length, std::vector<tools::FilmBlock> blocks) {
        tools::Film f;
        f.length = length;
        f.blocks = std::move(blocks);
        return f;
    }

    InUse unloaded{};
};

}  // namespace presenttest
