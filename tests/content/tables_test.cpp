// The menu tables: titles, counts and labels, whose lengths size the menu
// boxes.
#include "menu/tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MenuTables, ToolbarTitlesColumnsAndCounts) {
    const char* titles[] = {"Information", "Logos", "Feature VGA Art"};
    const int columns[] = {20, 36, 45}, counts[] = {3, 7, 8};
    for (int m = 0; m < 3; ++m) {
        EXPECT_STREQ(TBStrings[m], titles[m]);
        EXPECT_EQ(TBLOCX[m], columns[m]) << TBStrings[m];
        EXPECT_EQ(NumSelect[m], counts[m]) << TBStrings[m];
    }
}

TEST(MenuTables, LabelLengthsGiveTheBoxesTheirWidths) {
    const size_t lengths[3][9] = {
        {20, 12, 14}, {15, 23, 18, 24, 15, 18, 13}, {30, 27, 40, 32, 33, 33, 36, 30}};
    for (int m = 0; m < 3; ++m) {
        for (int k = 0; k < 9; ++k) {
            ASSERT_NE(SELStrings[m][k], nullptr) << "menu " << m + 1 << " slot " << k + 1;
            if (k < NumSelect[m])
                EXPECT_EQ(std::strlen(SELStrings[m][k]), lengths[m][k])
                    << "menu " << m + 1 << " entry " << k + 1 << ": \"" << SELStrings[m][k] << "\"";
            else
                EXPECT_STREQ(SELStrings[m][k], "") << "menu " << m + 1 << " slot " << k + 1;
        }
    }
    EXPECT_STREQ(SELStrings[0][0], "Our Humble Beginning");
    EXPECT_STREQ(SELStrings[0][1], "Site Listing");
    EXPECT_STREQ(SELStrings[0][2], "Member Listing");
}

// "by", the handle, and the group in brackets, except on the seventh logo.
TEST(MenuTables, LogoLabelsAreArtistCredits) {
    for (int k = 0; k < 7; ++k) {
        std::string label = SELStrings[1][k];
        EXPECT_EQ(label.rfind("by ", 0), 0u) << label;
        bool grouped = label.back() == ']' && label.find(" [") != std::string::npos;
        EXPECT_EQ(grouped, k != 6) << label;
    }
}

TEST(MenuTables, PictureLabelsStartWithTheirResolution) {
    const char* prefixes[] = {" 640x480x256 ", " 640x480x256 ", "640x480x16 ",   " 640x480x16  ",
                              " 320x200x256 ", " 320x200x256 ", " 640x480x256 ", " 320x200x256 "};
    for (int k = 0; k < 8; ++k) {
        std::string label = SELStrings[2][k], prefix = prefixes[k];
        EXPECT_EQ(label.substr(0, prefix.size()), prefix) << "picture " << k + 1;
        ASSERT_GT(label.size(), prefix.size() + 4);
        EXPECT_EQ(uint8_t(label[prefix.size()]), 0xFA) << "picture " << k + 1 << ": " << label;
        EXPECT_EQ(label.substr(prefix.size() + 1, 3), "by ") << "picture " << k + 1;
    }
    std::string third = SELStrings[2][2];
    EXPECT_EQ(std::count(third.begin(), third.end(), '/'), 2) << "three groups: " << third;
}

} // namespace
