#include "pc/gameport.h"

#include "pc/machine.h"

namespace pc {

GamePort::GamePort(Machine& machine) : machine_(machine) {}
uint8_t GamePort::inp() { return 0xF0; }  // no stick: axis bits never set, buttons up
void GamePort::outp(uint8_t) {}
void GamePort::scriptEvent(const ScriptEvent&) {}
void GamePort::hostAxis(int, int, int32_t) {}
void GamePort::hostButton(int, int, bool) {}
void GamePort::hostConnected(int, bool) {}

}  // namespace pc
