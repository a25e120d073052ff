// The fixture of the scenarios that run the screen entry (tools/screenrun)
// as a whole program: the program state reset, the program built, and a
// demo tree in a scratch folder, with or without the films.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

class ScreenrunTreeTest : public ProgramStateTest {
protected:
    explicit ScreenrunTreeTest(bool withFilms = false) : withFilms_(withFilms) {}

    void SetUp() override {
        ProgramStateTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(std::string(ORVIK_BINARY_DIR) + "/tools/screenrun"));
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
    bool withFilms_;
};
