// Terminal bytes in, DOS keys and mouse reports out.
#include "platform/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys as getch would return them, mouse reports as "M(col,row,buttons)".
std::string Decode(const std::vector<std::string>& reads, bool timeout = true) {
    // A new decoder for each call keeps an unfinished sequence or a held mouse button in one case
    // from reaching the next.
    InputDecoder d;
    std::vector<InputEvent> events;
    // Each string is one Feed call, so a case chooses where a sequence is cut: {"\x1b[", "A"} must
    // still give the single key 0,72. Events from all the reads collect in one vector, in order.
    for (const std::string& r : reads)
        d.Feed(r, events);
    // Stands for the wait running out after the last read. The case that feeds only "\x1b" gets
    // its 27 from here, since Feed alone holds a lone Esc back.
    if (timeout) d.Timeout(events);
    std::string out;
    for (const InputEvent& e : events) {
        if (!out.empty()) out += ' ';
        if (e.kind == InputEvent::Kind::MouseReport)
            out += "M(" + std::to_string(e.col) + "," + std::to_string(e.row) + "," +
                   std::to_string(e.buttons) + ")";
        else if (e.extended)
            out += "0," + std::to_string(e.scan);
        else
            out += std::to_string(e.code);
    }
    return out;
}

// An extended key is expected as 0 and its scan code, a plain key as its code alone. So
// "\x1b[1;5C" must give "0,77", the same as Right without a modifier.
TEST(InputDecoder, KeysInEveryFormTerminalsSend) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        // An empty string expects no event at all, not an event with code 0, which would print as
        // "0".
        const char* keys;
    } cases[] = {
        {"Up, Down, Right, Left (CSI)", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, "0,72 0,80 0,77 0,75"},
        {"cursor keys (SS3)", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, "0,72 0,80 0,77 0,75"},
        {"PgUp, PgDn", {"\x1b[5~\x1b[6~"}, "0,73 0,81"},
        {"Home: xterm, application, tmux, rxvt",
         {"\x1b[H\x1bOH\x1b[1~\x1b[7~"},
         "0,71 0,71 0,71 0,71"},
        {"End: xterm, application, tmux, rxvt",
         {"\x1b[F\x1bOF\x1b[4~\x1b[8~"},
         "0,79 0,79 0,79 0,79"},
        {"Ins, Del", {"\x1b[2~\x1b[3~"}, "0,82 0,83"},
        {"F1-F4 (SS3), F5, F10", {"\x1bOP\x1bOS\x1b[15~\x1b[21~"}, "0,59 0,62 0,63 0,68"},
        {"modifiers are dropped", {"\x1b[1;2A\x1b[1;5C"}, "0,72 0,77"},
        {"Esc, Enter, Space, Ctrl+L", {"\x1b", "\r \x0c"}, "27 13 32 12"},
        {"Backspace is 8", {"\x7f"}, "8"},
        {"letters", {"yN"}, "121 78"},
        {"Alt+letter", {"\x1bx\x1bQ"}, "0,45 0,16"},
        {"Esc then Enter in one read (tmux)", {"\x1b\r"}, "27 13"},
        {"Esc Esc", {"\x1b\x1b"}, "27 27"},
        {"a sequence split over two reads", {"\x1b[", "A"}, "0,72"},
        {"lone Esc after the wait", {"\x1b"}, "27"},
        {"replies and unknown keys are swallowed", {"\x1b[?64;1c\x1b[12;40R\x1b[I\x1b[99~"}, ""},
        {"UTF-8 typed text becomes code page 437", {"\xc3\xa9\xe2\x96\x88"}, "130 219"},
        {"UTF-8 split over reads", {"\xc3", "\xa9"}, "130"},
        {"characters outside code page 437 are dropped", {"\xe2\x82\xac!"}, "33"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.reads), c.keys) << c.name;
}

// Works on the decoder directly because Decode shows only the final events, not the state between
// two reads.
TEST(InputDecoder, LoneEscWaitsForTheRestOfASequence) {
    InputDecoder d;
    std::vector<InputEvent> events;
    d.Feed("\x1b", events);
    EXPECT_TRUE(events.empty()) << "Esc must not be taken before the wait runs out";
    EXPECT_TRUE(d.Pending());
    d.Feed("[B", events);
    // ASSERT stops the test here if nothing came out, because the next line indexes events[0].
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].scan, 80);
    EXPECT_FALSE(d.Pending());
}

// Reports carry 1-based positions and events 0-based ones, so "35;11;3" becomes M(10,2,0). The
// third number is the set of buttons held after the report: 1 left, 2 right, 4 middle. Right down,
// middle down, right up therefore gives 2, 6, 4, which needs the decoder to remember buttons
// between reports. In the report's code, 32 marks motion, so 34 is a drag with right held and 35 a
// move with none.
TEST(InputDecoder, SgrMouseReports) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        const char* events;
    } cases[] = {
        {"move, no button", {"\x1b[<35;11;3M"}, "M(10,2,0)"},
        {"left press and release in one read", {"\x1b[<0;5;6M\x1b[<0;5;6m"}, "M(4,5,1) M(4,5,0)"},
        {"right and middle",
         {"\x1b[<2;1;1M\x1b[<1;1;1M\x1b[<2;1;1m"},
         "M(0,0,2) M(0,0,6) M(0,0,4)"},
        {"drag with left held", {"\x1b[<0;1;1M\x1b[<32;2;1M"}, "M(0,0,1) M(1,0,1)"},
        {"wheel changes no button", {"\x1b[<64;3;3M\x1b[<65;3;3M"}, "M(2,2,0) M(2,2,0)"},
        {"buttons 8-11 press nothing", {"\x1b[<128;3;3M\x1b[<130;3;3M"}, "M(2,2,0) M(2,2,0)"},
        {"a move without a button mends a lost release",
         {"\x1b[<0;1;1M\x1b[<35;2;1M"},
         "M(0,0,1) M(1,0,0)"},
        {"a drag reports its button even if the press was missed", {"\x1b[<34;4;4M"}, "M(3,3,2)"},
        {"a report split over reads", {"\x1b[<0;12", ";7M"}, "M(11,6,1)"},
        {"malformed reports are dropped", {"\x1b[<0;0;0M\x1b[<5M"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.reads), c.events) << c.name;
}

} // namespace
