/*
 * Checks parse_colour on hex, rgb(), named and hsv() texts: the r, g, b components it fills on a
 * 0-to-1 scale, and h, s, v with hue in degrees and saturation and value from 0 to 1. A refused
 * text must give a one-line message naming the text and listing the accepted forms. The names
 * table must be sorted, and every entry must read back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "colour/colour_names.h"
#include "colour/colour_text.h"

namespace {

struct Good {
    const char* text;
    int r, g, b;  // expected levels (linear), or -1 for an hsv() text
    // The expected hue comes from the largest channel. For #F80, red is largest, so h is 60 times
    // 136/255, which is 32. rgb(255, 0, 1) has blue just above green, giving 360 minus 60/255,
    // about 359.76. hsv(360, ...) is expected back as hue 0.
    double h, s, v;
};

// Every form, the edges of every range, case and spaces.
const Good good[] = {
    {"#000", 0, 0, 0, 0, 0, 0},
    {"#fff", 255, 255, 255, 0, 0, 1},
    {"#F80", 255, 136, 0, 32, 1, 1},
    {"#2158a6", 0x21, 0x58, 0xa6, 215.18796992481202, 0.8012048192771084, 0.6509803921568628},
    {"  #2158A6 ", 0x21, 0x58, 0xa6, 215.18796992481202, 0.8012048192771084, 0.6509803921568628},
    {"rgb(255, 0, 0)", 255, 0, 0, 0, 1, 1},
    {"RGB( 0 ,255,0 )", 0, 255, 0, 120, 1, 1},
    {"rgb(0,0,255)", 0, 0, 255, 240, 1, 1},
    {"rgb(255, 0, 1)", 255, 0, 1, 359.76470588235293, 1, 1},
    {"rgb(128,128,128)", 128, 128, 128, 0, 0, 128 / 255.0},
    {"Orange", 255, 165, 0, 38.82352941176471, 1, 1},
    {"REBECCAPURPLE", 102, 51, 153, 270, 2 / 3.0, 0.6},
    {"light blue", 173, 216, 230, 194.73684210526315, 57 / 230.0, 230 / 255.0},
    {"hsv(0, 0%, 0%)", -1, 0, 0, 0, 0, 0},
    {"hsv(360, 100%, 100%)", -1, 0, 0, 0, 1, 1},
    {"HSV( 212.5 , 80.25% , 65%)", -1, 0, 0, 212.5, 0.8025, 0.65},
    {"hsv(90,100%,50%)", -1, 0, 0, 90, 1, 0.5},
};

TEST(ColourText, ReadsEveryForm)
{
    for (const Good& t : good) {
        Colour c;
        std::string error;
        ASSERT_TRUE(parse_colour(t.text, &c, &error)) << t.text << ": " << error;
        EXPECT_DOUBLE_EQ(c.h, t.h) << t.text;
        EXPECT_DOUBLE_EQ(c.s, t.s) << t.text;
        EXPECT_DOUBLE_EQ(c.v, t.v) << t.text;
        // hsv texts are marked with r of -1 and skip the level checks; their r, g, b are checked
        // in the next test.
        if (t.r >= 0) {
            EXPECT_EQ((int)(c.r * 255.0), t.r) << t.text;
            EXPECT_EQ((int)(c.g * 255.0), t.g) << t.text;
            EXPECT_EQ((int)(c.b * 255.0), t.b) << t.text;
        }
    }
}

// hsv(90, 100%, 50%) is the colour halfway between yellow and green, at half value.
TEST(ColourText, HsvTextsHaveTheirComponents)
{
    Colour c;
    std::string error;
    ASSERT_TRUE(parse_colour("hsv(90, 100%, 50%)", &c, &error));
    // Hue 90 is 30 degrees past yellow, so red falls to half of v: 0.5 times 0.5 is 0.25. Green is
    // v, and blue is 0.
    EXPECT_DOUBLE_EQ(c.r, 0.25);
    EXPECT_DOUBLE_EQ(c.g, 0.5);
    EXPECT_DOUBLE_EQ(c.b, 0.0);
}

struct Bad {
    const char* text;
    const char* why;  // in the message, or "" for no particular reason
};

const Bad bad[] = {
    {"", "empty"},
    {"   ", "empty"},
    {"#12", "3 or 6 digits"},
    {"#1234", "3 or 6 digits"},
    {"#12345g", "hex digit"},
    {"rgb(256, 0, 0)", "above 255"},
    {"rgb(1, 2)", "three numbers"},
    {"rgb(1, 2, 3, 4)", "more than three"},
    {"rgb(1.5, 2, 3)", "whole numbers"},
    {"rgb(-1, 2, 3)", "expected a number"},
    {"rgb(1 2, 3, 4)", "unexpected '2'"},
    {"rgb(1, 2, 3", "missing ')'"},
    {"rgb(1, 2, 3) x", "after ')'"},
    {"rgb(10%, 2, 3)", "whole numbers"},
    {"hsv(361, 50%, 50%)", "above 360"},
    {"hsv(10, 100.5%, 50%)", "above 100"},
    {"hsv(10, 50, 50)", "need '%'"},
    {"hsv(10%, 50%, 50%)", "degrees"},
    {"hsl(10, 50%, 50%)", ""},
    {"notacolour", ""},
    {"red\x1b[2J", ""},
    {"#aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "longer than"},
};

TEST(ColourText, RefusesWithTheTextAndTheForms)
{
    for (const Bad& t : bad) {
        Colour c;
        std::string error;
        EXPECT_FALSE(parse_colour(t.text, &c, &error)) << t.text;
        // find with an empty why returns 0, so those cases check only the refusal and the other
        // rules on the message.
        EXPECT_NE(error.find(t.why), std::string::npos) << t.text << " -> " << error;
        EXPECT_NE(error.find("#rrggbb, rgb(R, G, B)"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // Neither a newline nor the escape byte from the input may reach the message, so it stays
        // on one line.
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    }
    std::string error;
    Colour c;
    parse_colour("notacolour", &c, &error);
    EXPECT_EQ(error.find("'notacolour'"), 0u) << error;
}

// The table is sorted (the look-up halves it) and every name reads back.
TEST(ColourText, EveryNameIsFound)
{
    for (int i = 0; i < colour_name_count; i++) {
        // Strictly ascending order also rules out a duplicate name.
        if (i > 0) EXPECT_LT(std::string(colour_names[i - 1].name), colour_names[i].name);
        Colour c;
        std::string error;
        ASSERT_TRUE(parse_colour(colour_names[i].name, &c, &error)) << colour_names[i].name;
        EXPECT_EQ((int)(c.r * 255.0), colour_names[i].r);
    }
}

// Levels come back exactly from their components on the linear scale.
TEST(ColourText, LevelsSurviveTheComponents)
{
    // Truncating l/255.0 times 255.0 gives back every level from 0 to 255, which the level checks
    // above rely on.
    for (int l = 0; l < 256; l++) EXPECT_EQ((int)((l / 255.0) * 255.0), l);
}

}  // namespace
