// Start-up environment: how the game was installed and where its data lies.
//
// install.cfg (a text file in the current directory): one decimal number,
// the install kind. 1 the data files are on the hard disk, 2 the cut-scene
// streams are on the hard disk too; a missing file, or anything else, means
// 0, the game runs from the CD.
//
// The install marker "qendemo.cd" in the root of a hard disk: its first line
// is the install directory as a full path ("C:\GAMES\DEMO", written without
// a line end). Only a marker whose attributes are exactly none or archive
// counts; the first one found decides.
//
// The CD drive: the CD extension's drive list, each drive from the first CD
// drive upwards tried by opening a probe path from its root.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/pc.h"

constexpr size_t kInstallDirectorySize = 100;
constexpr const char* kInstallMarkerName = "qendemo.cd";

// 0, 1 or 2, as ReadInstallConfig found it.
extern uint8_t InstallKind;
// Before FindInstallDirectory: the marker's name (kInstallMarkerName at
// start). After it succeeded: the install path without its drive letter,
// colon and first backslash ("GAMES\DEMO" for C:\GAMES\DEMO).
extern char InstallDirectory[kInstallDirectorySize];
// The lower-case letter of the install drive, from the marker's line; 0
// while none is known.
extern char InstallDrive;

// Reads install.cfg; the kind, also kept in InstallKind.
uint8_t ReadInstallConfig();

// Looks for the marker named by InstallDirectory in the roots of the drives
// from C: on. Returns the install drive's letter (also kept in InstallDrive)
// and leaves the install path in InstallDirectory; 0 when no drive holds a
// marker, or when the first marker found is unreadable, its line is not a
// letter, ":", "\" and at least one more character, or the line does not
// name an existing directory. On success the screenshot writer is told the
// install directory.
char FindInstallDirectory();

// Installs IgnoreCriticalError for the rest of the run, then tries every
// drive from the first CD drive up to the last logical drive (CD or not):
// the lower-case letter of the first on which `probePath` (a path from the
// root, without a drive) opens, or 0. 0 at once when the CD extension is
// not loaded or has no drives. The current drive is the same afterwards.
char FindCdDrive(const char* probePath);

// The file whose presence on a drive marks the demo's CD: the probe of the
// game and the installer; also the file the game times the stream drive on
// and the disc its retry prompt asks for.
constexpr const char* kCdProbePath = "\\qendemo\\astream\\a.wrk";

// Interrupt 2Fh 150Bh: the CD extension answers with BX = ADADh.
bool IsMscdexPresent();
// The same with the drive (0 = A:) in CX: the drive is a CD drive (AX not
// 0), with or without its disc.
bool IsCdDrive(uint16_t drive);
// Interrupt 2Fh 1500h: the number of CD drives, and the first CD drive
// (0 = A:) in `firstDrive`.
uint16_t GetCdDriveList(uint16_t* firstDrive);

// The critical-error handler (vector 24h): answers 0, ignore, to every
// error, so that a drive without a disc simply fails the call.
void IgnoreCriticalError(pc::Regs& regs);

// Puts the install kind, directory and drive back as the program starts (tests call it first).
void ResetStartEnvState();
