// TEST.PQD's input trees (see demo_input.h).
#include "tools/lib/demo_input.h"

#include <string>
#include <utility>

namespace tools {

namespace {

// Takes the rectangle as four edges rather than a size. Id, mode, layout, action and class data
// keep InptEntry's defaults for the callers to set afterwards.
InptEntry Entry(const std::string& name, const std::string& tag, int16_t left, int16_t top, int16_t right,
                int16_t bottom, int16_t priority, const std::string& text, std::vector<InptEntry> children = {}) {
    InptEntry e;
    e.name = name;
    e.record.tag = tag;
    e.record.left = left;
    e.record.top = top;
    e.record.right = right;
    e.record.bottom = bottom;
    e.record.priority = priority;
    e.text = text;
    e.children = std::move(children);
    return e;
}

// Every button is 70 x 16 with priority 10 and mode 3. For example, "start" at (20, 20) gets right
// 90 and bottom 36. The casts are needed because left + 70 is computed as int.
InptEntry Button(const std::string& name, const std::string& tag, int16_t left, int16_t top, int16_t id,
                 const std::string& text) {
    InptEntry e = Entry(name, tag, left, top, int16_t(left + 70), int16_t(top + 16), 10, text);
    e.record.id = id;
    e.record.mode = 3;
    return e;
}

// Takes the entry by value, so an Entry(...) call can be wrapped inline; it replaces any class
// data already set.
InptEntry WithData(InptEntry e, std::vector<uint8_t> data) {
    e.record.classData = std::move(data);
    return e;
}

}  // namespace

std::vector<InptTree> DemoTestInputTrees() {
    InptEntry field = Entry("field", "BACK", 120, 20, 300, 60, 5, "",
                            {WithData(Entry("name", "TEXT", 4, 4, 60, 14, 2, "Name:"), InptColourData(15)),
                             WithData(Entry("entry", "STRG", 64, 4, 170, 14, 1, "pilot"), InptStringData(3))});
    InptTree menu = {Entry("menu", "INPT", 0, 0, 320, 200, 0, "",
                           {Button("start", "BUTN", 20, 20, 1, "Start"), Button("quit", "SBTN", 20, 40, 2, "Quit"),
                            field})};

    // The frame carries its own colour data besides its two children's check and slider data.
    InptEntry frame =
        WithData(Entry("frame", "FRAM", 8, 8, 192, 60, 5, "Options",
                       {WithData(Entry("sound", "CHCK", 8, 12, 90, 22, 2, "Sound"), InptCheckData(15, 1)),
                        WithData(Entry("volume", "SLDR", 8, 30, 170, 40, 1, ""), InptSliderData(0, 10, 3, 2))}),
                 InptColourData(26));
    // "blank" is the tree's entry whose text is empty.
    InptEntry dialog = Entry("dialog", "INPT", 0, 0, 200, 100, 0, "",
                             {frame, Button("yes", "BUTN", 20, 70, 1, "Yes"), Button("blank", "BUTN", 110, 70, 2, "")});
    dialog.record.layout = 0x0011;

    InptEntry core = Button("core", "SBTN", 10, 10, 3, "Core");
    // Set after Button returns, which leaves these fields at their defaults.
    core.record.actionFlag = 1;
    core.record.actionCode = 181;
    InptTree nested = {Entry("outer", "BACK", 0, 0, 100, 100, 0, "",
                             {Entry("mid", "INPT", 10, 10, 90, 90, 0, "",
                                    {Entry("inner", "INPT", 10, 10, 70, 70, 0, "", {core})})})};
    // The order gives the trees' indices 0, 1 and 2; {dialog} makes a tree with a single root.
    return {menu, {dialog}, nested};
}

// All three trees go into one INPT resource named "test".
void DemoAddTestInput(PqdContainer& test) { PqdAdd(test, "INPT", "test", InptBytes(DemoTestInputTrees())); }

}  // namespace tools
