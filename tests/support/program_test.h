// A test of the program's modules on a scripted host: each test starts from
// the program's start-up values and a freshly reset PC (the mouse driver as
// at power-on) with its host installed, and ends with no host and no content
// file left open.
#pragma once

#include "pc/machine.h"
#include "pc/sync.h"
#include "tests/support/script_host.h"

#include <gtest/gtest.h>

template <class Host = ScriptHost> class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        pc::Reset();
        pc::SetHost(&host);
    }
    void TearDown() override {
        pc::SetHost(nullptr);
        ResetProgramState();
    }

    Host host;
};
