// The demo's game text files: the rows of tools/data/gametext.txt, the
// captions of the built-in caption table (game/front/captions.h), the
// craft-type names of the flight's string table, the launch screen's weapon
// descriptions and the credits.
#include <stdexcept>

#include "game/front/captions.h"
#include "game/front/gametext.h"
#include "tools/lib/gametext.h"
#include "tools/lib/strings.h"

namespace tools {

namespace {

// Group 1 of each file: the texts of caption records 0..107, 108..155 and
// 156..215, in record order (the screen of each run in the comment).
const std::vector<std::string> kCaptions[3] = {
    {
        // 10
        "VORNAX", "The year 3104, the outer rim", "The yards of Vorb build", "the last free fleet",
        // 20
        "The trade lanes", "Pirates strike where no guard flies.",
        // 30
        "Another freighter lost, Admiral.", "Then we fly escort ourselves.", "With what? Six fighters?",
        "Six fighters and one good pilot.", "Find me that pilot.",
        // 40
        "Launch control, hatch open.", "Wing one is clear. Good hunting.",
        // 50
        "Raiders on the scope, bearing four.", "Hold formation. Let them come.",
        "They are breaking for the convoy!", "Now! Break and engage!", "Splash one. Splash two.",
        "The convoy is through. Well flown.",
        // 170
        "The tour desk",
        // 280
        "A rescue shuttle picks you up",
        // 281
        "The tour is over",
        // 282
        "The fleet salutes its pilots",
        // 283
        "An award for valour",
        // 284
        "A sealed letter waits for you",
        // 285
        "Valour, and a sealed letter",
        // 390
        "The hall of the Silent Star",
        // 400
        "First circle",
        // 401
        "Second circle",
        // 402
        "Third circle",
        // 403
        "Fourth circle",
        // 404
        "Fifth circle",
        // 405
        "Sixth circle",
        // 210
        "Taken prisoner", "You will talk, pilot. They all do.",
        // 500
        "Border patrol, pilots.", "Smugglers use the dust lanes.", "Check every hauler you meet.",
        "And if they run?", "Then they have something to hide.", "Disable them. We want cargo,",
        "not wreckage.", "Understood, Commander.", "Dismissed.",
        // 510
        "The relay at Marrow is silent.", "Pirates, or a fault?", "We go and find out.",
        "Take two wingmen with you.", "Relay in sight. No lights.", "Mines! The relay is mined!",
        "Pull back and clear a path.", "Path clear. Going in.",
        // 520
        "The convoy leaves at dawn.", "Twelve haulers, one tender.", "And the escort?", "You.",
        "That is a thin line, sir.", "It is the line we have.", "Raiders will hit the tender first.",
        "Then the tender is mine.", "Good. Keep it that way.",
        // 530
        "We found their carrier.", "Where?", "Behind the third moon.", "Bombers ready in ten.",
        "Fly cover. Bring them home.",
        // 531
        "Carrier launching fighters!", "Stay on the bombers!", "Torpedoes away!", "Hit! She is burning!",
        "Second run, go!", "Carrier destroyed. Come home.",
        // 540
        "The harbour is ours again.", "For now.", "For now is enough tonight.",
        // 550
        "A message from the Order.", "What order?", "The one that does not exist.", "They want you, pilot.",
        "Why me?", "Because you came back.",
        // 560
        "The keep falls silent", "The war is not over.",
        // 700
        "The drift fleet is moving.", "How many?", "More than we can count.", "Then we count what we hit.",
        "Wing, with me.", "Contact, dead ahead.", "Engage!",
        // 710
        "Beacon seven is down.", "Reroute the convoy.", "No time. They are already there.",
        "Then we hold the lane.", "Hold it how long?", "Until they stop coming.", "Incoming, high left!",
        "I have him.", "Lane is clear.", "For now. Stay sharp.",
        // 720
        "The spire is under siege.", "Their guns are hitting our dock.", "Take out the gun platforms.",
        "One down. Two to go.", "Watch the shields on the last one.", "It is open. Firing!",
        "All platforms silent.", "The spire holds. Thank you, pilot.",
    },
    {
        // 580
        "Four days later",
        // 573
        "Wake up, pilot.", "Where am I?", "Medical deck. You were lucky.", "The others?", "Two made it.",
        "Then I go back out.", "Not today.", "Tomorrow then.", "Your craft is wrecked.", "Give me another.",
        "Stubborn.", "Alive.", "Rest. That is an order.", "Yes, Doctor.",
        // 581
        "The hangar is quiet tonight.", "Too quiet.", "Cards?", "Why not.", "You fly well.", "I fly scared.",
        "Same thing, out there.", "Deal.", "Your turn.",
        // 590
        "New orders from the fleet.", "Good news?", "There is never good news.", "Pack your kit.",
        "We move to the rim.",
        // 591
        "The rim station, at last.", "It looks empty.", "It is not.", "Weapons hot.", "Who goes there?",
        "Fleet escort. Stand down.", "Welcome to the rim.",
        // 730
        "The forge is burning.", "Evacuate the crews!", "Shuttles launching.", "Escort them out.",
        "Fighters on the shuttles!", "Break them off!", "Shuttle two is hit!", "Cover it!",
        "All shuttles clear.",
        // 406
        "Seventh circle",
        // 407
        "Eighth circle",
        // 408
        "Ninth circle",
    },
    {
        // 600
        "The hub must not fall.", "It is the last dock for light years.", "Every pilot to the hub.",
        "Even the cadets?", "Even the cadets.", "Form on me, cadets.", "Stay close and shoot straight.",
        "Here they come!", "Hold the line!",
        // 601
        "The hub stands",
        // 603
        "A ring of fire", "The ring station is breached.", "Seal the outer decks.", "Pirates are boarding!",
        "Marines to the docks.", "Pilot, stop their shuttles.", "Shuttles in sight.", "Three down.",
        "The ring is safe.",
        // 610
        "The dreadnought wakes.", "Titan class. Nothing stops it.", "Something always does.", "Its engines.",
        "Hit the engines and it drifts.", "Bombers, form up.", "Fighter cover, on me.", "Engines hit!",
        "It is drifting!", "Finish it.",
        // 620
        "Quiet skies", "The lanes are open again.", "Traders thank you.", "They will forget.",
        // 621
        "A letter from home.", "Good news?", "Just news.",
        // 622
        "The Order meets tonight.", "In the hall?", "Where else.",
        // 623
        "The last patrol",
        // 740
        "This is the end of the war, pilots.", "Or the start of a peace.", "Their last fleet gathers.",
        "All of it?", "All of it.", "Then we meet it.", "Every craft we have.", "Launch!", "Contact! Hundreds!",
        "Stay together!", "The flagship!", "Hit it! Hit it now!", "It is breaking up!", "It is over.",
        // 406
        "Seventh circle",
        // 407
        "Eighth circle",
        // 408
        "Ninth circle",
        // 409
        "Tenth circle",
        // 410
        "Eleventh circle",
        // 411
        "Twelfth circle",
    },
};

// Craft types 0..68 are named as the flight names them (strings 615..683);
// the front end's list runs on to index 84, the kills no type claims.
constexpr uint16_t kFlightCraftTypeNames = 615;
// 85 names in all: types 0..68 come from the flight's strings, and types 69..84 have no flight
// string.
constexpr size_t kCraftTypeNames = 85;

TextGroup CraftTypeNames() {
    std::vector<StringsManifestEntry> entries;
    std::string error;
    // A manifest that fails to parse becomes an exception naming the data file, stopping the
    // build.
    if (!ParseStringsManifest(StringsManifestText(), entries, error)) {
        throw std::runtime_error("tools/data/strings.txt: " + error);
    }
    TextGroup names;
    for (size_t type = 0; type < kCraftTypeNames; ++type) {
        const size_t slot = kFlightCraftTypeNames + type;
        std::string name = type < 69 ? entries.at(slot).text : "";
        // Applied after the lookup, so the kills entry reads "Other craft" whatever the manifest
        // holds for that slot.
        if (type == static_cast<size_t>(kOtherKillsName)) name = "Other craft";
        // Any name still empty gets a numbered fallback, e.g. type 70 becomes "Craft type 70"; so
        // does a flight entry with empty text.
        if (name.empty()) name = "Craft type " + std::to_string(type);
        names.push_back(name);
    }
    return names;
}

}  // namespace

GameTextExtras DemoGameTextExtras() {
    GameTextExtras extras;
    // Each caption group is copied whole; its size is checked against the caption table at the end
    // of this function.
    for (int f = 0; f < 3; ++f) extras.captions[f] = kCaptions[f];
    extras.craftTypeNames = CraftTypeNames();
    extras.list = {"Red", "Gold", "Blue", "Green", "Grey"};
    // Three lines per weapon, 7 warheads and 2 beams, make 27 strings in warhead-then-beam order.
    extras.launchDescriptions = {
        // warheads 1..7, each as the weapon table flies it (speed, weight,
        // homing) and named as the flight names it
        "The heaviest warhead and the", "slowest: it flies straight.", "Launch it close to big ships.",
        "Slow, heavy rockets that home", "only gently. For capital", "ships, not for fighters.",
        "Fast, light rockets that home", "on the craft in your sights.", "Quick to turn, weak to hit.",
        "Heavy missiles that home", "steadily on any craft:", "the all-round choice.",
        "The fastest warhead: light", "rockets that home hard and", "turn with any fighter.",
        "Heavy missiles with a keener", "seeker: they home harder and", "hit harder than plain ones.",
        "Light missiles that home hard", "and do no damage: they jam the", "craft, silencing it a while.",
        // beams 1..2
        "The ion beam drains", "shields and engines,", "leaving the craft whole.",
        "The tractor beam holds", "a craft in place while", "your wing closes in.",
    };
    // Five credit entries, each a list of lines.
    extras.credits = {
        {"VORNAX", "A demonstration"},
        {"Flight and combat", "The flight team"},
        {"Cut-scenes and captions", "The film team", "The caption writers"},
        {"Music and effects", "The sound team"},
        {"Thanks", "to every pilot", "who flew the demo", "and came back", "to fly it again"},
    };
    // Each file must hold exactly its share of caption records, kCaptionFileBase[f+1] -
    // kCaptionFileBase[f]. With bases 0, 108, 156 and 216, as the comment above kCaptions gives,
    // the shares are 108, 48 and 60. Adding or removing one text anywhere in kCaptions therefore
    // throws here.
    for (int f = 0; f < 3; ++f) {
        const size_t wanted = static_cast<size_t>(kCaptionFileBase[f + 1] - kCaptionFileBase[f]);
        if (extras.captions[f].size() != wanted) throw std::runtime_error("caption texts do not match the caption table");
    }
    return extras;
}

void DemoWriteGameText(DemoTree& tree) {
    // The game text rows and the extras are split into the per-file containers; notes and names
    // below are indexed by f alongside them.
    const std::vector<PqdContainer> files = GameTextContainers(GameTextRows(), DemoGameTextExtras());
    const char* notes[3] = {"game text rows 0..266, captions, craft-type names, launch descriptions, credits",
                            "game text rows 267..273, captions", "game text rows 274..287, captions"};
    const char* names[3] = {"QENTEXT0.PQD", "QENTEXT1.PQD", "QENTEXT2.PQD"};
    for (size_t f = 0; f < files.size(); ++f) {
        // Each file goes to both the install tree and the CD tree, under RESOURCE, in directory
        // form.
        for (const auto& root : {tree.install, tree.cd}) {
            DemoWritePqd(tree, root / "RESOURCE" / names[f], files[f], PqdForm::Directory, notes[f]);
        }
    }
}

}  // namespace tools
