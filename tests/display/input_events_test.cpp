// The frame's input as events: every handler reads the same queue in order, typed text arrives in
// code page 437, and the polled state goes on as before beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "display/frame.h"
#include "display/input.h"
#include "display/null_display.h"
#include "display/runtime.h"

namespace {

// A handler that keeps what it saw of the frame's events.
std::vector<std::string> Seen(const char* who) {
    std::vector<std::string> seen;
    // Reading the queue does not consume it, so a second handler calling this in the same frame
    // gets the same events.
    for (const InputEvent& e : InputEvents()) {
        std::string s = who;
        switch (e.type) {
        case InputEvent::Type::KeyDown: s += e.repeat ? " repeat " : " down "; break;
        case InputEvent::Type::KeyUp: s += " up "; break;
        case InputEvent::Type::Text: s += " text "; break;
        }
        // A text event carries its value in character, a key event in key, so the type decides
        // which field is meaningful.
        s += std::to_string(e.type == InputEvent::Type::Text ? e.character : e.key);
        if (e.modifiers) s += " mod " + std::to_string(e.modifiers);
        seen.push_back(s);
    }
    return seen;
}

TEST(InputEvents, TwoHandlersSeeTheSamePressInOrderUntilTheNextPump) {
    ResetInput();
    InputPumpBegin();
    InputKeyEvent(kKeyLetterA + 5, true, false, kModCtrl);  // Ctrl+F
    InputText("f");
    InputKeyEvent(kKeyLetterA + 5, false, false, kModCtrl);
    InputKeyEvent(kKeyBackspace, true, false, 0);
    InputKeyEvent(kKeyBackspace, true, true, 0);
    InputPumpEnd();

    const std::vector<std::string> search = Seen("search");
    const std::vector<std::string> pager = Seen("pager");
    // 70 is the F key, 102 the letter f, 8 Backspace and 2 the Ctrl modifier. The text event has
    // no modifier part although Ctrl was held, since InputText is not given any.
    const std::vector<std::string> expected = {"search down 70 mod 2", "search text 102", "search up 70 mod 2",
                                               "search down 8", "search repeat 8"};
    EXPECT_EQ(search, expected);
    ASSERT_EQ(pager.size(), search.size());
    // Both names differ only in the prefix: substr(6) cuts off "search" and leaves the part the
    // two handlers must share.
    for (std::size_t i = 0; i < pager.size(); ++i) EXPECT_EQ(pager[i], "pager" + search[i].substr(6));

    // The polled state beside them: the press in this pump still counts once; a repeat is no press.
    EXPECT_TRUE(KeyFreshlyPressed(kKeyLetterA + 5));
    EXPECT_TRUE(KeyFreshlyPressed(kKeyBackspace));
    InputPumpBegin();
    // The query above already used up the first press, so if a repeat counted as a press it would
    // show up here as a fresh one.
    InputKeyEvent(kKeyBackspace, true, true, 0);
    InputPumpEnd();
    EXPECT_FALSE(KeyFreshlyPressed(kKeyBackspace));
    EXPECT_TRUE(KeyDown(kKeyBackspace));
    ASSERT_EQ(InputEvents().size(), 1u);  // the pump replaced the earlier frame's events

    ResetInput();
    EXPECT_TRUE(InputEvents().empty());
}

TEST(InputEvents, LosingFocusQueuesTheReleases) {
    // Input state is shared by the whole process, so each test clears what an earlier one left
    // behind.
    ResetInput();
    InputPumpBegin();
    InputKeyEvent(kKeyDown, true, false, 0);
    InputKeyEvent(kKeyLetterA, true, false, kModShift);
    InputPumpEnd();
    InputPumpBegin();
    // Releasing in a pump of its own leaves just the releases in the queue, because the presses
    // belonged to the pump before.
    InputReleaseAll();
    InputPumpEnd();
    // 40 is the Down key and 65 is A. Neither release carries a modifier, although A went down
    // with Shift.
    EXPECT_EQ(Seen("reader"), (std::vector<std::string>{"reader up 40", "reader up 65"}));
}

TEST(InputEvents, TypedTextBecomesCodePage437) {
    // A result of 0 means the character has no code and is dropped. The control character 0x7F
    // gives 0, while code 0x7F itself belongs to U+2302.
    const struct {
        char32_t c;
        std::uint8_t code;
    } cases[] = {
        {U'A', 0x41},       {U'~', 0x7E},      {U' ', 0x20},      {U'\u00E9', 0x82}, {U'\u00C7', 0x80},
        {U'\u00DF', 0xE1},  {U'\u2591', 0xB0}, {U'\u2588', 0xDB}, {U'\u00A0', 0xFF}, {U'\u2302', 0x7F},
        {U'\u25A0', 0xFE},  {U'\u03C0', 0xE3}, {U'\n', 0},        {U'\x7F', 0},      {U'\u20AC', 0},
        {U'\U0001F600', 0}, {U'\u263A', 0},  // the smiley of code 1 has no glyph on the page
    };
    for (const auto& c : cases) EXPECT_EQ(Cp437FromCodePoint(c.c), c.code) << static_cast<unsigned>(c.c);

    // Every code 32..255 comes back from its own character.
    ResetInput();
    // Text is queued even outside a pump, one event per character rather than per byte.
    InputText("\xC3\xA9t\xC3\xA9 \xE2\x96\x91\xE2\x82\xAC");  // "été ░€": the euro sign is dropped
    std::string got;
    for (const InputEvent& e : InputEvents()) got.push_back(static_cast<char>(e.character));
    EXPECT_EQ(got, "\x82t\x82 \xB0");

    // Malformed UTF-8 drops the broken bytes only: a lone lead byte, a cut sequence, an overlong
    // slash, a surrogate and a stray continuation byte.
    ResetInput();
    // The literal is split because a hex escape takes in every hex digit after it: "\xC3b" would
    // be read as one escape instead of a byte and a letter.
    InputText(
        "a\xC3"
        "b\xE2\x96"
        "c\xC0\xAF"
        "d\xED\xA0\x80"
        "e\x80"
        "f");
    got.clear();
    for (const InputEvent& e : InputEvents()) got.push_back(static_cast<char>(e.character));
    EXPECT_EQ(got, "abcdef");
    // A null pointer adds nothing, so the six events from above are still the whole queue.
    InputText(nullptr);
    EXPECT_EQ(InputEvents().size(), 6u);
}

TEST(InputEvents, SessionScriptsTypeTextAndNameTheNewKeys) {
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(
        ParseSessionScript("0.1 key tap F\n0.1 type Grüße ░ # a comment\n0.2 key tap Backspace\n", &events, &error))
        << error;
    // A type command needs some text; blanks alone do not count.
    for (const char* bad : {"1 type\n", "1 type   \n"}) EXPECT_FALSE(ParseSessionScript(bad, &events, &error)) << bad;
    // Names are case-sensitive: "F" is a key, but "f" is unknown and gives -1.
    for (const auto& [name, code] : std::vector<std::pair<std::string, int>>{{"F", kKeyLetterA + 5},
                                                                             {"Z", kKeyLetterA + 25},
                                                                             {"0", kKeyDigit0},
                                                                             {"Return", kKeyReturn},
                                                                             {"Left", kKeyLeft},
                                                                             {"Right", kKeyRight},
                                                                             {"Delete", kKeyDelete},
                                                                             {"Space", kKeySpace},
                                                                             {"f", -1}})
        EXPECT_EQ(KeyCodeFromName(name), code) << name;

    // The clock, the backend and the script are all set before the display opens, so the script's
    // times run on the virtual clock.
    UseVirtualClock(true);
    ResetInput();
    SelectDisplayBackend(&NullDisplayBackend());
    std::vector<ScriptEvent> script;
    ASSERT_TRUE(ParseSessionScript("0.1 key tap F\n0.1 type Grüße ░ # a comment\n", &script, &error)) << error;
    ConfigureNullDisplay(script, NullDisplayOptions{});
    ASSERT_EQ(DisplayOpen("test", 800, 600), 1);
    std::string typed;
    int presses = 0;
    // Thirty frames at sixty a second cover about half a second, well past the events at 0.1.
    for (int frame = 0; frame < 30; ++frame) {
        DisplayUpdate(frameBuffer);
        // The events are collected after every update, because the next pump replaces them.
        for (const InputEvent& e : InputEvents()) {
            if (e.type == InputEvent::Type::Text) typed.push_back(static_cast<char>(e.character));
            if (e.type == InputEvent::Type::KeyDown && e.key == kKeyLetterA + 5) ++presses;
        }
    }
    // ü, ß and ░ become 0x81, 0xE1 and 0xB0. Nothing follows the last one, so the blank before the
    // script comment was trimmed.
    EXPECT_EQ(typed,
              "Gr\x81\xE1"
              "e \xB0");
    EXPECT_EQ(presses, 1);
    DisplayClose();
    // The clock setting outlives the test, so it is put back for those that run after it.
    UseVirtualClock(false);
}

}  // namespace
