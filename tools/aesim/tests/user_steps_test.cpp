// The project's items in the project file, and the step words of what a user does.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tools/aesim/project_file.h"
#include "tools/aesim/step_script.h"

namespace {

// Names in the JSON become indexes in the config: "Main" is composition 0 and "Cam" is layer 2 of
// it. The "Empty" composition has no layers member, which is allowed.
TEST(ProjectItems, CompositionsLayersAndTheSelection) {
    std::string error;
    const auto c = aesim::parse_project(R"({
      "aesim_project": 1,
      "project": {
        "name": "Demo.aep",
        "compositions": [
          { "name": "Main", "layers": [ { "name": "Title", "type": "text" },
                                        { "source": "Clip.mov" },
                                        { "name": "Cam", "type": "camera" },
                                        { "name": "Sun", "type": "light" },
                                        { "name": "Star", "type": "shape" } ] },
          { "name": "Empty" } ],
        "footage": [ "Clip.mov" ],
        "active_item": "Main",
        "selected_layer": "Cam"
      }
    })",
                                        error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->compositions.size(), 2u);
    ASSERT_EQ(c->compositions[0].layers.size(), 5u);
    EXPECT_EQ(c->compositions[0].layers[0].type, AEGP_ObjectType_TEXT);
    // The layer gives no type, only a source, and counts as an AV layer.
    EXPECT_EQ(c->compositions[0].layers[1].type, AEGP_ObjectType_AV);
    EXPECT_EQ(c->compositions[0].layers[1].source, "Clip.mov");
    EXPECT_EQ(c->compositions[0].layers[2].type, AEGP_ObjectType_CAMERA);
    EXPECT_EQ(c->compositions[0].layers[3].type, AEGP_ObjectType_LIGHT);
    // The file's word "shape" stands for the SDK's vector type.
    EXPECT_EQ(c->compositions[0].layers[4].type, AEGP_ObjectType_VECTOR);
    EXPECT_EQ(c->footage, std::vector<std::string>{"Clip.mov"});
    EXPECT_EQ(c->active_item, 0);
    EXPECT_EQ(c->selected_layer, 2);
}

// Each case is the inner project object alone and breaks one rule. In the fourth, "Clip" is found
// as footage, so what is refused is selecting a layer while the active item is not a composition.
TEST(ProjectItems, WhatTheProjectDoesNotHoldIsRefused) {
    const struct {
        const char* project;
        const char* error_part;
    } cases[] = {
        {R"({"compositions": [ { "name": "A", "layres": [] } ]})", "unknown member \"layres\""},
        {R"({"compositions": [ { "name": "A", "layers": [ { "type": "null" } ] } ]})", "av, text, shape"},
        {R"({"active_item": "Nowhere"})", "names no composition or footage"},
        {R"({"footage": [ "Clip" ], "active_item": "Clip", "selected_layer": "Title"})", "needs a composition"},
        {R"({"compositions": [ { "name": "A" } ], "active_item": "A", "selected_layer": "B"})", "names no layer"},
        {R"({"footage": [ 3 ]})", "array of names"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a message left from the case before cannot satisfy the
        // check.
        std::string error;
        const std::string json = std::string(R"({"aesim_project": 1, "project": )") + c.project + "}";
        EXPECT_FALSE(aesim::parse_project(json, error)) << c.project;
        // Only a telling part of the message is compared, so the wording around it may change
        // without breaking the test.
        EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    }
}

// One script with a step on each line, checked by position: a step added in the middle shifts the
// indexes below.
TEST(UserSteps, ParseWithTheirArguments) {
    std::string error;
    const auto steps = aesim::parse_steps(
        "activate Main Comp\n"
        "select none\n"
        "mouse 700 -5\n"
        "click 10 20   # outside\n"
        "type  gaussian blur\n"
        "press escape enter down up\n"
        "wait 300\n"
        "screenshot shot.png Effects Popup\n"
        "screenshot screen.png\n",
        error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 9u);
    const auto& s = *steps;
    EXPECT_EQ(s[0].what, aesim::step::kind::activate);
    EXPECT_EQ(s[0].argument, "Main Comp");
    EXPECT_EQ(s[1].what, aesim::step::kind::select);
    // The word "none" becomes an empty argument, the way to ask for no selection.
    EXPECT_EQ(s[1].argument, "");
    EXPECT_EQ(s[2].what, aesim::step::kind::mouse);
    EXPECT_EQ(s[2].x, 700);
    // Coordinates may be negative.
    EXPECT_EQ(s[2].y, -5);
    EXPECT_EQ(s[3].what, aesim::step::kind::click);
    // The text after # is kept with the step, without the blanks around it, and does not count as
    // an argument.
    EXPECT_EQ(s[3].comment, "outside");
    EXPECT_EQ(s[4].what, aesim::step::kind::type);
    // Both blanks after the step word are dropped, while the one inside the text stays.
    EXPECT_EQ(s[4].argument, "gaussian blur");
    // The keys keep the order they were written in, and "enter" is VK_RETURN.
    EXPECT_EQ(s[5].keys, (std::vector<int>{VK_ESCAPE, VK_RETURN, VK_DOWN, VK_UP}));
    EXPECT_EQ(s[6].what, aesim::step::kind::wait);
    EXPECT_EQ(s[6].count, 300);
    EXPECT_EQ(s[7].argument, "shot.png");
    // The first word is the file and the rest of the line is the window title, blanks included.
    // Without a title the target stays empty, as in the last step.
    EXPECT_EQ(s[7].target, "Effects Popup");
    EXPECT_EQ(s[8].target, "");
}

TEST(UserSteps, BadArgumentsNameTheLine) {
    // Missing arguments, words in place of numbers, an unknown key and waits of 0 and 60001 are
    // refused. A bare "select" is an error too: clearing the selection has to be spelled "none".
    for (const char* script : {"mouse 1", "click a b", "type", "press", "press nokey", "wait 0", "wait 60001",
                               "screenshot", "activate", "select"}) {
        std::string error;
        // The bad line ends without a line break here, so the last line of a script must be read
        // even when nothing closes it.
        EXPECT_FALSE(aesim::parse_steps(std::string("idle\n") + script, error)) << script;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << script << ": " << error;
    }
}

}  // namespace
