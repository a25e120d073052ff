// What the window does when the program ends. As a DOS screen stays after a
// program returns, a program that ends in a text mode after writing to its
// text screen (most often the message saying why it stopped) leaves the
// window showing that screen until a key or the window's close. One that
// ends from its graphics, or in a text mode with nothing written since the
// mode was set, closes the window at once; so does one stopped because the
// player closed the window.
#pragma once

namespace pc {

enum class WindowAtEnd { Close, KeepUntilKey };

// How the program left the screen.
struct ProgramEnd {
    bool textMode = false;      // a text mode is set
    bool textWritten = false;   // the program wrote to the text screen since the last mode set
    bool windowClosed = false;  // the player closed the window, which stopped the program
};

WindowAtEnd windowAtEnd(const ProgramEnd& end);

}  // namespace pc
