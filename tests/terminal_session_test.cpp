#include <gtest/gtest.h>

#include <string>

#include "frontends/terminal/terminal_session.h"

namespace {

TEST(TerminalSessionTest, EnterAndRestoreSequences) {
    EXPECT_EQ(std::string(TERMINAL_ENTER_SEQUENCE), "\x1b[?1049h\x1b[?25l\x1b[?7l");
    EXPECT_EQ(std::string(TERMINAL_RESTORE_SEQUENCE), "\x1b[?2026l\x1b[0m\x1b[r\x1b[?7h\x1b[?25h\x1b[?1049l");
}

// Raw mode turns off what would touch the bytes on their way (echo, line editing, keys that
// signal, CR translation, flow control, output processing) and keeps the rest as it was.
TEST(TerminalSessionTest, RawModeKeepsOnlyWhatDoesNotTouchTheBytes) {
    termios cooked{};
    cooked.c_iflag = ICRNL | IXON | BRKINT | ISTRIP | IUTF8;
    cooked.c_oflag = OPOST | ONLCR;
    cooked.c_lflag = ECHO | ECHOE | ICANON | ISIG | IEXTEN;
    cooked.c_cflag = CS7 | PARENB | CREAD | HUPCL;
    cooked.c_cc[VMIN] = 1;
    cooked.c_cc[VTIME] = 5;
    cooked.c_cc[VINTR] = 3;
    const termios raw = raw_terminal_mode(cooked);
    EXPECT_EQ(raw.c_iflag, static_cast<tcflag_t>(IUTF8));
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_lflag, static_cast<tcflag_t>(ECHOE));
    EXPECT_EQ(raw.c_cflag, static_cast<tcflag_t>(CS8 | CREAD | HUPCL));
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(raw.c_cc[VINTR], 3);
}

TEST(TerminalSessionTest, EnterFailsWithoutATerminal) {
    if (standard_output_is_terminal()) {
        GTEST_SKIP() << "standard output is a terminal here";
    }
    TerminalSession session;
    EXPECT_FALSE(session.enter());
    EXPECT_FALSE(session.active());
}

}  // namespace
