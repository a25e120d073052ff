// The stand-in PC as the programs see it.
//
// Programs reach the machine only through these calls, in the terms a DOS
// program uses: I/O ports, software and hardware interrupts, the first
// megabyte of memory (BIOS data area, DOS memory blocks, the video window),
// the C run-time's streams and DOS directory services over DOS paths, program
// execution and the program's exit.
//
// Every call is a safe point: the machine brings its clock forward and, while
// the interrupt flag is set, runs the hardware interrupt handlers that are due
// (timer ticks, key strokes) before the call does its work.
//
// Drive numbers: the run-time forms (dosGetDrive, dosSetDrive,
// dosGetDiskFree) count A: as 1, as the C run-time does; the interrupt forms
// use what DOS uses (int 21h 19h and 0Eh count A: as 0; 36h and 47h count
// A: as 1 with 0 for the current drive).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace pc {

// ------------------------------------------------------------------ registers
// Register set of a software interrupt call. The 16- and 8-bit accessors work
// on the low parts of the 32-bit registers. `ptr` carries a flat address in
// the program's own memory where a protected-mode call passes a buffer
// (DS:EDX, DS:ESI or ES:EDI, as the function defines); for DPMI 0300h it
// points at the real-mode call structure.
struct Regs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0;  // bit 0: carry
    void* ptr = nullptr;

    uint16_t ax() const { return static_cast<uint16_t>(eax); }
    uint16_t bx() const { return static_cast<uint16_t>(ebx); }
    uint16_t cx() const { return static_cast<uint16_t>(ecx); }
    uint16_t dx() const { return static_cast<uint16_t>(edx); }
    uint16_t si() const { return static_cast<uint16_t>(esi); }
    uint16_t di() const { return static_cast<uint16_t>(edi); }
    uint8_t al() const { return static_cast<uint8_t>(eax); }
    uint8_t ah() const { return static_cast<uint8_t>(eax >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(ebx); }
    uint8_t bh() const { return static_cast<uint8_t>(ebx >> 8); }
    uint8_t cl() const { return static_cast<uint8_t>(ecx); }
    uint8_t ch() const { return static_cast<uint8_t>(ecx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(edx); }
    uint8_t dh() const { return static_cast<uint8_t>(edx >> 8); }
    void setAx(uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
    void setBx(uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
    void setCx(uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
    void setDx(uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
    void setSi(uint16_t v) { esi = (esi & 0xFFFF0000u) | v; }
    void setDi(uint16_t v) { edi = (edi & 0xFFFF0000u) | v; }
    void setAl(uint8_t v) { eax = (eax & 0xFFFFFF00u) | v; }
    void setAh(uint8_t v) { eax = (eax & 0xFFFF00FFu) | (uint32_t(v) << 8); }
    void setBl(uint8_t v) { ebx = (ebx & 0xFFFFFF00u) | v; }
    void setBh(uint8_t v) { ebx = (ebx & 0xFFFF00FFu) | (uint32_t(v) << 8); }
    void setCl(uint8_t v) { ecx = (ecx & 0xFFFFFF00u) | v; }
    void setCh(uint8_t v) { ecx = (ecx & 0xFFFF00FFu) | (uint32_t(v) << 8); }
    void setDl(uint8_t v) { edx = (edx & 0xFFFFFF00u) | v; }
    void setDh(uint8_t v) { edx = (edx & 0xFFFF00FFu) | (uint32_t(v) << 8); }
    bool carry() const { return (flags & 1u) != 0; }
    void setCarry(bool c) { flags = static_cast<uint16_t>(c ? (flags | 1u) : (flags & ~1u)); }
};

// The DPMI real-mode call structure (function 0300h), 50 bytes, laid out as
// DPMI defines it.
#pragma pack(push, 1)
struct RealModeCall {
    uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(RealModeCall) == 50);

// ------------------------------------------------------------------ ports
uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
uint16_t inpw(uint16_t port);
void outpw(uint16_t port, uint16_t value);

// ------------------------------------------------------------------ interrupts
// A handler of an interrupt vector. Hardware interrupts (08h timer, 09h
// keyboard) are entered with the interrupt flag clear and an empty register
// set; the flag is set again when the handler returns. Software vectors
// (1Bh Ctrl-Break, 23h Ctrl-C, 24h critical error) get the caller's
// registers. A handler that chains calls the previous handler it saved.
using Handler = void (*)(Regs& regs);

void int86(uint8_t n, Regs& regs);
Handler getVector(uint8_t n);
void setVector(uint8_t n, Handler handler);
void disable();  // clear the interrupt flag
void enable();   // set it; due interrupts are delivered at once
bool interruptsEnabled();

// Waits for the next event (timer tick, input, script step). Busy loops
// call it, or any other pc call, so that time moves on.
void idle();

// Time since power-on in nanoseconds, on the machine's clock. Not a PC
// service: for the platform library's own bookkeeping and for tests.
int64_t nowNanos();

// ------------------------------------------------------------------ memory
// The first megabyte as a flat address: BIOS data area (0x400..0x4FF), DOS
// memory blocks and the video windows (0xA0000..0xBFFFF). Returns null when
// [address, address + length) leaves it.
uint8_t* linear(uint32_t address, uint32_t length = 1);

// A hint to the stand-in card (a real card needs none): from the next bank
// call of `window` (int 10h 4F05h, set) to the one after, the program
// touches that window only in `rows` rows of `width` bytes, `pitch` bytes
// apart, the first at `offset` (negative for a row that began in the bank
// before), each row cut to the window's first `limit` bytes; with `whole`
// it writes every one of those bytes and reads none. The card then moves
// only those bytes at the two bank calls instead of its whole window. Not a
// safe point; an interrupt taken before the bank call drops the hint.
void windowRows(int window, int32_t offset, uint32_t width, uint32_t pitch, uint32_t rows, uint32_t limit,
                bool whole);
// The same for single bytes at `offsets` of the window (read, and maybe
// written). Hints given before one bank call add up: the program touches
// the bytes of all of them.
void windowBytes(int window, const int32_t* offsets, uint32_t count);
// The program ends what it said with windowRows or windowBytes before its
// next bank call: from here it may touch the window anywhere.
void windowWhole(int window);

// A hint to the stand-in mouse driver (a real driver needs no such word):
// from now on the program reads the mouse's motion to steer and shows no
// pointer (on), or it points again (off). A window holds the host's mouse
// while it steers, so that motion has no edge. Not a safe point and free of
// time: a run without a window goes exactly as without the hint.
void mouseSteers(bool on);

// ------------------------------------------------------------------ numbers
// The run-time library's pseudo-random numbers: 0..32767 from a linear
// congruential generator (x := x * 1103515245 + 12345, bits 16..30 answered),
// seeded with 1 at power-on; srand sets the seed.
int rand();
void srand(unsigned seed);

// ------------------------------------------------------------------ process
// Ends the program with its exit code. Does not return.
[[noreturn]] void exit(int code);

// Standard output of the program (captured by the machine, echoed to the
// host's standard output unless the machine is told to keep quiet).
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int vprintf(const char* format, va_list args);
int puts(const char* text);
int putchar(int c);
// Standard error of the program (never captured; goes to the host's).
int eprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs a child program: a stand-in registered with the machine under its
// base name (without folder and extension), or the command interpreter's
// "cls". Returns the child's exit code, or -1 when there is no such program.
int spawn(const char* path, int argc, const char* const* argv);
// The run-time's spawn with a program search (spawnlp in wait mode). A name
// without a folder must exist as a file in the current directory of the
// current drive, or else in a folder of the machine's PATH (folders
// separated by ';'; see Machine::searchPath); a name with a folder only
// where it says. Found, the stand-in registered under its base name runs as
// with spawn. -1 when the file is not found or no stand-in is registered.
// Every call is logged as with spawn, under the name given.
int spawnlp(const char* name, int argc, const char* const* argv);
int system(const char* command);

// ------------------------------------------------------------------ streams
// The C run-time's buffered streams over DOS paths. Modes "r", "rb", "r+",
// "rb+", "w", "wb", "w+", "wb+", "a", "ab" (text and binary are the same).
struct File;

File* fopen(const char* path, const char* mode);
int fclose(File* file);
size_t fread(void* buffer, size_t size, size_t count, File* file);
size_t fwrite(const void* data, size_t size, size_t count, File* file);
int fseek(File* file, long offset, int origin);  // SEEK_SET, SEEK_CUR, SEEK_END
long ftell(File* file);
int feof(File* file);
int ferror(File* file);
void clearerr(File* file);
int fflush(File* file);
int fgetc(File* file);
int fputc(int c, File* file);
char* fgets(char* buffer, int size, File* file);
int fputs(const char* text, File* file);
int fprintf(File* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(File* file, const char* format, va_list args);
// Formatted input: %d %i %u %x %hd %hu %ld %lu %s %c %n, widths, '*',
// white space and literal characters.
int fscanf(File* file, const char* format, ...);

// ------------------------------------------------------------------ DOS services
// File attributes as DOS gives them.
enum : uint8_t {
    A_NORMAL = 0x00, A_RDONLY = 0x01, A_HIDDEN = 0x02, A_SYSTEM = 0x04,
    A_VOLID = 0x08, A_SUBDIR = 0x10, A_ARCH = 0x20
};

struct FindData {
    char reserved[21];
    uint8_t attrib;
    uint16_t wr_time;
    uint16_t wr_date;
    uint32_t size;
    char name[13];  // 8.3, upper case
};

struct DiskFree {
    uint32_t total_clusters, avail_clusters, sectors_per_cluster, bytes_per_sector;
};

// Results: 0 on success, else a DOS error code (2 file not found, 3 path not
// found, 5 access denied, 15 invalid drive, 18 no more files, 21 drive not
// ready).
unsigned dosFindFirst(const char* pattern, unsigned attributes, FindData* find);
unsigned dosFindNext(FindData* find);
unsigned dosFindClose(FindData* find);
void dosGetDrive(unsigned* drive);                     // 1 = A:
void dosSetDrive(unsigned drive, unsigned* drives);    // drives: number of logical drives
unsigned dosGetDiskFree(unsigned drive, DiskFree* free);  // 0 = current
unsigned dosGetFileAttr(const char* path, unsigned* attributes);
unsigned dosGetFileTime(File* file, unsigned* date, unsigned* time);
// Sets an open file's date and time in the DOS packing (int 21h 5701h): the
// host file's modification time becomes that local time, to 2 seconds. 0,
// or 6 (not an open file), 5 (a read-only drive) or 21 (drive not ready).
unsigned dosSetFileTime(File* file, unsigned date, unsigned time);
int chdir(const char* path);    // 0 or -1
char* getcwd(char* buffer, int size);  // "C:\DIR"
// The current directory of a drive (1 = A:, 0 = current), without drive and
// leading backslash, as int 21h 47h gives it; 0 or a DOS error code.
unsigned dosGetCurDir(unsigned drive, char* buffer64);
int mkdir(const char* path);
int rmdir(const char* path);
int remove(const char* path);
int rename(const char* from, const char* to);

}  // namespace pc

// The program's entry point, called by the stand-in PC with the program's
// own DOS command line (argv[0] is the program's DOS path).
int dosMain(int argc, char* argv[]);
