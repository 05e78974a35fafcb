// The addendum editor on a real terminal (a pseudo-terminal read back through
// libvterm) while its text scrolls and words are carried to the next line:
// what the terminal shows after the changes sent key by key must be what a
// full repaint of the same screen shows, in windows of 25 and 24 rows, with
// REP and without.
#ifdef HAVE_VTERM
#include <gtest/gtest.h>

#include <string>

#include "tests/support/formpad_terminal.h"
#include "tests/support/suite_run.h"

namespace {

struct WindowCase {
  int rows;
  const char* rep;  // TAMBO_TERM_REP
};

TEST(ScrollingOnATerminal, TypedTextThatScrollsShowsAsAFullRepaintDoes) {
  testsupport::SuiteHome home;
  ASSERT_EQ(home.run("<Esc>").exit_code, 0);
  for (const WindowCase& w : {WindowCase{25, "0"}, WindowCase{25, "1"}, WindowCase{24, "0"}, WindowCase{24, "1"}}) {
    SCOPED_TRACE(std::to_string(w.rows) + " rows, REP " + w.rep);
    auto p = testsupport::formpad_on_terminal(home, "SMITH.ECA", {std::string("TAMBO_TERM_REP=") + w.rep});
    ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
    if (w.rows != 25) p->resize(w.rows, 80);
    p->send(
        "\x1bOP\x1b"
        "a\r");  // F1, Alt-A, the first section
    ASSERT_TRUE(p->wait_for_text("Remaining Lines")) << p->screen_text();
    // About fifteen lines of words, each a few keys apart from the screen's
    // last flush: the window scrolls a few times.
    for (int word = 1; word <= 160; ++word) {
      const std::string text = "word" + std::to_string(word);
      p->send(text + (word % 23 == 0 ? "\r" : " "));
      if (word % 4 == 0) {
        ASSERT_TRUE(p->wait_for_text(text)) << p->screen_text();
      }
    }
    ASSERT_TRUE(p->wait_for_text("word160 _")) << p->screen_text();
    p->read_until([] { return false; }, 300);  // the rest of the output (the column counter)
    const std::string typed = p->screen_text();
    EXPECT_NE(p->output().find("\x1b[r"), std::string::npos) << "no scroll region was used";

    // Too small a window, then the size again: the whole screen is painted afresh.
    p->resize(20, 80);
    ASSERT_TRUE(p->wait_for_text("Window too small")) << p->screen_text();
    p->resize(w.rows, 80);
    EXPECT_TRUE(p->read_until([&] { return p->screen_text() == typed; }, 3000)) << "sent key by key:\n"
                                                                                << typed << "repainted:\n"
                                                                                << p->screen_text();
    p->send("\x1bOR\x1bOR\x1bOR");  // F3 out of the editor, the menu and formpad
    ASSERT_TRUE(p->wait_for_text("Reports in")) << p->screen_text();
    p->send("\x1b");
    p->wait_exit(3000);
  }
}

}  // namespace
#endif
