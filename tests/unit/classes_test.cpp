// Colour classes: the classes file read and written, each fault named with
// its line, a class's colour, and the first class that holds a colour.
#include <gtest/gtest.h>

#include <string>

#include "colour/classes.h"

namespace {

// The text mixes a comment line, a CRLF ending, a blank line, spaces and a tab around a class, and
// no final newline. All of these must be accepted and dropped. classes_text must then write the
// units line and one line per class in file order, each ending in a newline.
TEST(Classes, FileReadsBackAsWritten)
{
    ColourClasses c;
    std::string error;
    ASSERT_TRUE(parse_classes("# match colours\r\nunits opencv\n\n  red\t 170-8,80-255,60-255  \nblue 95-130,70-255,40-255",
                              &c, &error))
        << error;
    ASSERT_EQ(c.units, Units::kOpenCv);
    ASSERT_EQ(c.list.size(), 2u);
    EXPECT_EQ(c.list[0].name, "red");
    // A first hue of 170 above a last hue of 8 is kept as written rather than swapped: a band
    // running through red.
    EXPECT_EQ(c.list[0].range.h1, 170);
    EXPECT_EQ(c.list[0].range.h2, 8);
    EXPECT_EQ(classes_text(c), "units opencv\nred 170-8,80-255,60-255\nblue 95-130,70-255,40-255\n");
    ColourClasses again;
    // Writing what was read back in must give the same text again, so a written file reads back
    // unchanged.
    ASSERT_TRUE(parse_classes(classes_text(c), &again, &error));
    EXPECT_EQ(classes_text(again), classes_text(c));
}

TEST(Classes, FaultsNameTheirLine)
{
    struct Case {
        const char* text;
        const char* starts;
    } cases[] = {
        {"red 0-10,0-100,0-100\n", "line 1: the file starts with 'units UNITS'"},
        {"units hsl\n", "line 1: "},
        {"units degrees\n", "line 2: no class"},
        {"units degrees\nred\n", "line 2: give the class 'red' a range"},
        {"units degrees\nred 0-10,0-100,0-100\nred 20-30,0-100,0-100\n", "line 3: the class 'red' is named twice"},
        {"units degrees\n\n# x\nred 0-10,0-100\n", "line 4: "},
        {"units opencv\nred 0-10,0-300,0-255\n", "line 2: "},
        {"units degrees\nre,d 0-10,0-100,0-100\n", "line 2: the class name 're,d'"},
    };
    for (const Case& k : cases) {
        ColourClasses c;
        std::string error;
        EXPECT_FALSE(parse_classes(k.text, &c, &error)) << k.text;
        // rfind with position 0 only looks for the prefix at the start, so this is 0 exactly when
        // the message begins with the case's text. Blank and comment lines still count, as the
        // fourth line of the sixth case shows, and a file with no class is reported one line past
        // its end.
        EXPECT_EQ(error.rfind(k.starts, 0), 0u) << k.text << " said: " << error;
    }
}

TEST(Classes, ColourIsTheMiddleOfTheRange)
{
    ColourClasses c;
    std::string error;
    // A band through red has its middle at red; a band of all saturations at
    // full value has its middle at half saturation.
    ASSERT_TRUE(parse_classes("units degrees\na 340-20,100-100,100-100\nb 100-140,0-100,100-100\n"
                              "c 0-360,0-0,0-100\n",
                              &c, &error));
    EXPECT_EQ(class_colour(c.list[0].range), 0xff0000u);
    // Hue 100-140 has its middle at 120 (green), saturation 0-100 at half and value at full, so
    // red and blue come out as 0x80 (128), not 127.
    EXPECT_EQ(class_colour(c.list[1].range), 0x80ff80u);
    EXPECT_EQ(class_colour(c.list[2].range), 0x808080u);
}

TEST(Classes, ColourGoesToTheFirstClassHoldingIt)
{
    ColourClasses c;
    std::string error;
    ASSERT_TRUE(parse_classes("units degrees\nred 340-20,50-100,50-100\nwarm 330-60,0-100,0-100\n", &c, &error));
    // class_of counts classes from 1 and gives 0 for none. Yellow, at hue 60, lies only in warm
    // (330-60); blue, at hue 240, lies in neither.
    EXPECT_EQ(class_of(c, 0xff0000), 1);  // in both: the first
    EXPECT_EQ(class_of(c, 0xffff00), 2);
    EXPECT_EQ(class_of(c, 0x0000ff), 0);
}

TEST(Classes, NamesList)
{
    std::vector<std::string> names;
    std::string error;
    EXPECT_TRUE(parse_class_names("ball,goal,field", &names, &error));
    EXPECT_EQ(names, (std::vector<std::string>{"ball", "goal", "field"}));
    for (const char* bad : {"", "a,,b", "a,b,a", "a b", "a,"}) EXPECT_FALSE(parse_class_names(bad, &names, &error)) << bad;
}

}  // namespace
