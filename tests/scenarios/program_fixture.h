// The fixture of the scenarios that run a built program as a whole (the
// game orvik, the screen entry tools/screenrun, flyrun, filmrun): the
// program state reset, the program built, and a demo tree in a scratch
// folder, with or without the films.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

class DemoProgramTest : public ProgramStateTest {
protected:
    // `program` is the program's path in the build folder.
    explicit DemoProgramTest(const char* program, bool withFilms = false)
        : program_(program), withFilms_(withFilms) {}

    void SetUp() override {
        ProgramStateTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(std::string(ORVIK_BINARY_DIR) + "/" + program_)) << program_;
        tree = tools::DemoTreeCreate(scratch.path);
        if (withFilms_) {
            demo_cache::BuildWithFilms(tree);
        } else {
            demo_cache::Build(tree);
        }
    }

    ScratchDir scratch;
    tools::DemoTree tree;

private:
    const char* program_;
    bool withFilms_;
};

class ScreenrunTreeTest : public DemoProgramTest {
protected:
    explicit ScreenrunTreeTest(bool withFilms = false) : DemoProgramTest("tools/screenrun", withFilms) {}
};
