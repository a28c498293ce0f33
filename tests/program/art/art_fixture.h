// The artwork handlers on the scripted host, entered from the menu screen as
// the menu loop enters them: the 80x50 screen drawn, the mouse driver set up
// as menu mode sets it, and a content file of the test's own in a folder of
// its own.
#pragma once

#include "program/article/datafile.h"
#include "program/article/textoff.h"
#include "program/menu/menu.h"
#include "program/mouse/PMOUSE.h"
#include "pc/mouse_driver.h"
#include "console/console.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"
#include "tests/support/menu_screen.h"
#include "tests/support/program_test.h"
#include "tests/support/script_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

class ArtTest : public ProgramTest<> {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("mrv-art-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        ProgramTest::SetUp();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    // A content file with the given bytes for entries (by entry number) at
    // their stored offsets, each closed by 0xFA; size pads it to at least
    // that many bytes.
    void OpenDataFile(const std::function<std::string(int)>& entry, size_t size = 0) {
        std::string data(size, ' ');
        for (int n = 2; n <= 10; ++n) {
            std::string bytes = "\xFA" + entry(n) + "\xFA";
            size_t at = size_t(program::TextOff[n - 1]);
            if (data.size() < at + bytes.size()) data.resize(at + bytes.size(), ' ');
            data.replace(at, bytes.size(), bytes);
        }
        OpenRaw(data);
    }
    void OpenRaw(const std::string& data) {
        std::filesystem::path p = dir / "MRV1.DAT";
        std::ofstream(p, std::ios::binary) << data;
        program::dfp = std::fopen(p.c_str(), "rb");
        ASSERT_NE(program::dfp, nullptr);
    }

    // Runs a handler for entry `select` of menu `menu`; false when the
    // program waited for input the script does not have.
    bool Run(void (*handler)(), int menu, int select) {
        program::currentmenu = menu;
        program::currentselect = select;
        try {
            handler();
            // A sync point, as the menu loop's next poll makes: the screen
            // the handler left is drawn at the time it returned.
            pc::Sync();
        } catch (const ScriptEnd&) {
            return false;
        }
        return true;
    }

    // The last frame drawn before the menu screen came back, in the 25-row
    // mode, or null.
    const Shot* LastLogoFrame() const {
        for (auto it = host.frames.rbegin(); it != host.frames.rend(); ++it)
            if (it->rows == 25) return &*it;
        return nullptr;
    }

    std::filesystem::path dir;
};
