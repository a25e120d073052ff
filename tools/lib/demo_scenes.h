// The cut-scenes of the demo data set: their films (with the DELT, ANIM and
// PLTT resources they name) in RESOURCE\ of both trees, the streamed videos
// of six of them in D:\QENDEMO\ASTREAM\, and the voice bank of the demo
// pilot's next mission in D:\QENDEMO\VOICE\2M5\.
//
// Every film is our own art: gradients, simple shapes and words of our 5x7
// font, in a palette made from the standard one (entries 0 to 68 as the
// standard palette has them, so captions and logical colours keep their
// colours; the hue ramps 69 to 255 shifted by the scene's hue). Resource
// names start with the film's own prefix, so no two films share a name.
//
// The scenes whose row has a stream carry a DELT actor with user word A 123
// (the video's place; no background covers it); the logo carries an ANIM
// with user word B 25 (its cels are unpacked before it plays); CITY.PQD's
// palette has colour-cycle ranges; SECARM.PQD's film has the rank emblem
// (A 1, three frames) and eight medals (A 2 to 9); the launch film of the
// player's craft in SHIP1.PQD has the engine glow with A 15 and finds its
// backdrop in LAUNCH.PQD.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo.h"
#include "tools/lib/film.h"
#include "tools/lib/pqd.h"
#include "tools/lib/wrk.h"

namespace tools {

// One of the demo's cut-scene videos.
struct DemoSceneVideo {
    const char* file;  // its name in D:\QENDEMO\ASTREAM\ (upper case)
    int frames;        // as many as its scene's film has
    int hue;           // 0 to 16: the ramp its sky is painted in
    const char* word;  // the words scrolling along its top
};
const std::vector<DemoSceneVideo>& DemoSceneVideos();

// The pictures of the video, and the stream written from them. Every block
// and run coding of the format occurs in it.
std::vector<WrkPicture> DemoSceneVideoPictures(const DemoSceneVideo& video);
std::vector<uint8_t> DemoSceneVideoStream(const DemoSceneVideo& video, const std::vector<WrkPicture>& pictures);

// What a film has besides its picture and its shape.
constexpr uint32_t kSceneUnpacked = 1;     // an ANIM with user word B 25
constexpr uint32_t kSceneCycling = 2;      // its palette has colour-cycle ranges
constexpr uint32_t kSceneSecretArms = 4;   // the rank emblem and the medals

// One cut-scene film.
struct DemoSceneFilm {
    const char* pqd;     // the file in RESOURCE\ (upper case)
    const char* film;    // the FILM resource's name
    const char* prefix;  // of its other resources' names (at most 5 characters)
    uint16_t length;     // film frames
    int hue;             // 0 to 16
    const char* words;   // written across its picture
    const char* video;   // the stream it shows (a DemoSceneVideo's file), or null
    uint32_t features;
};
const std::vector<DemoSceneFilm>& DemoSceneFilms();

// The launch scene of the player's craft for the craft's PQD file: the film
// of that name (string 0 of group 4 of the craft's text) and its craft and
// engine glow; the backdrop and the palette it shows come from LAUNCH.PQD.
void DemoAddLaunchScene(PqdContainer& ship, const std::string& film);

// The films, palettes and pictures of every cut-scene PQD, LAUNCH.PQD and
// the voice bank (a part of DemoBuild).
void DemoWriteScenes(DemoTree& tree);
// The videos, which take a while to code: written by mkdemo after DemoBuild,
// and by the tests that play them.
void DemoWriteSceneVideos(DemoTree& tree);

}  // namespace tools
