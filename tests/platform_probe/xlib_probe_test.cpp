/*
 * Checks the text the probe's report prints, "FILE(LINE): message" plus a newline. Codes 2 to 14
 * each have their own message, and every other code tried, including 0, 1, 15 and -3, prints
 * "Assertion failed". A detail line follows only when the detail is non-empty. A failed
 * XLibCheckMsg goes through the same report and ends the program.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/platform/xlib.h"
#include "pc/machine.h"
#include "tests/support/programstate.h"

namespace {

// The report ends the run, so the exit code is expected to be 0 and the captured output is the
// report alone.
std::string ReportText(const char* file, uint16_t line, int16_t code, const char* detail) {
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    const int exitCode = machine.run([&]() -> int { XLibReport(file, line, code, detail); });
    EXPECT_EQ(exitCode, 0);
    return machine.stdoutText();
}

class XLibProbeReport : public LibraryStateTest {};

TEST_F(XLibProbeReport, EachCodeHasItsMessage) {
    struct Row {
        int16_t code;
        const char* message;
    };
    const Row rows[] = {
        {2, "Out of pointer memory\n"},   {3, "Out of handle memory\n"},   {4, "File error\n"},
        {5, "PQD error\n"},               {6, "Resource error\n"},         {7, "Value out of bounds\n"},
        {8, "String invalid\n"},          {9, "Pointer invalid\n"},        {10, "Handle invalid\n"},
        {11, "Item not in list\n"},       {12, "Unable to create module\n"}, {13, "Unable to destroy module\n"},
        {14, "Module not created\n"},     {0, "Assertion failed\n"},       {1, "Assertion failed\n"},
        {15, "Assertion failed\n"},       {-3, "Assertion failed\n"},
    };
    // Every row uses the same file and line, so only the message part varies.
    for (Row row : rows)
        EXPECT_EQ(ReportText("XMEMHDL", 120, row.code, nullptr), std::string("XMEMHDL(120): ") + row.message)
            << row.code;
}

TEST_F(XLibProbeReport, DetailLineOnlyForANonEmptyDetail) {
    // The line is printed in full up to 65535, and an empty detail adds no second line.
    EXPECT_EQ(ReportText("XRES", 65535, XERR_RESOURCE, ""), "XRES(65535): Resource error\n");
    EXPECT_EQ(ReportText("XRES", 7, XERR_RESOURCE, "short read"),
              "XRES(7): Resource error\nXRES(7): short read\n");
}

TEST_F(XLibProbeReport, AFailedCheckGoesThroughTheReport) {
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    XLibSetCheckLevel(1);
    const int code = machine.run([] {
        // At check level 1 this check fails, prints both the code's message and the detail, and
        // ends the run with 0 rather than 123.
        XLibCheckMsg("XFILE", 42, XERR_STRING, 0, "no name", 1);
        return 123;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(machine.stdoutText(), "XFILE(42): String invalid\nXFILE(42): no name\n");
}

}  // namespace
