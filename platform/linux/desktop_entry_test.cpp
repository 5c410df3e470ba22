/*
 * Checks the desktop entry functions on texts and entries built in memory, so no installed apps
 * are needed. Apart from the parsing test, the tests run tables of cases and print the failing
 * input or its index. An empty optional as the expected value means the text must be refused.
 */
#include "platform/linux/desktop_entry.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

using Args = std::vector<std::string>;

// The text holds near misses on purpose: a translated name, a CRLF line end and a second group
// that repeats Name and Exec.
TEST(DesktopEntry, reads_the_entry_group_only) {
  auto e = parse_desktop_entry(
      "# comment\n[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
      "Exec=gedit %U\r\nNoDisplay=false\nHidden=true\nOnlyShowIn=GNOME;XFCE;\nIcon=gedit\n"
      "[Desktop Action new]\nName=New Window\nExec=gedit --new\n");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "Text Editor");
  // Equality also shows that the carriage return after %U is gone.
  EXPECT_EQ(e->exec, "gedit %U");
  EXPECT_TRUE(e->hidden);
  EXPECT_FALSE(e->no_display);
  EXPECT_EQ(e->only_show_in, (Args{"GNOME", "XFCE"}));
  EXPECT_FALSE(parse_desktop_entry("[Other]\nName=x\n"));
}

// Every row changes one thing in an entry that is otherwise shown, so a wrong result points at a
// single rule.
TEST(DesktopEntry, menu_shows_only_visible_apps_of_this_desktop) {
  DesktopEntry app{.type = "Application", .name = "A", .exec = "a"};
  struct Case {
    std::function<void(DesktopEntry&)> change;
    bool try_exec_found;
    bool shown;
  } cases[] = {
      {[](DesktopEntry&) {}, true, true},
      {[](DesktopEntry& e) { e.type = "Link"; }, true, false},
      {[](DesktopEntry& e) { e.no_display = true; }, true, false},
      {[](DesktopEntry& e) { e.hidden = true; }, true, false},
      {[](DesktopEntry& e) { e.only_show_in = {"KDE"}; }, true, false},
      {[](DesktopEntry& e) { e.only_show_in = {"KDE", "XFCE"}; }, true, true},
      {[](DesktopEntry& e) { e.not_show_in = {"XFCE"}; }, true, false},
      {[](DesktopEntry& e) { e.try_exec = "a"; }, false, false},
      {[](DesktopEntry& e) { e.try_exec = "a"; }, true, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A fresh copy keeps one row's change out of the next.
    DesktopEntry e = app;
    cases[i].change(e);
    EXPECT_EQ(shown_in_menu(e, {"X-Cinnamon", "XFCE"}, cases[i].try_exec_found), cases[i].shown) << i;
  }
}

// Characters special to a shell, such as ; and $HOME, must come out as plain text. The rows also
// pin where file codes vanish: "%U" alone leaves no program and gives nothing, while "--file=%f"
// keeps its prefix.
TEST(DesktopEntry, exec_line_becomes_arguments_without_a_shell) {
  struct Case {
    std::string exec;
    std::optional<Args> args;
  } cases[] = {
      {"gedit %U", Args{"gedit"}},
      {"app --file=%f --x", Args{"app", "--file=", "--x"}},
      {"app %i %c %k 100%%", Args{"app", "--icon", "ic", "My App", "/apps/a.desktop", "100%"}},
      {R"("/opt/My App/run" "a \"q\" $HOME" ; rm -rf ~)", Args{"/opt/My App/run", "a \"q\" $HOME", ";", "rm", "-rf", "~"}},
      {R"(sh -c "echo %f")", Args{"sh", "-c", "echo %f"}},
      {R"("/opt/100%% sure/run")", Args{"/opt/100% sure/run"}},
      {R"("unclosed)", std::nullopt},
      {"  ", std::nullopt},
      {"%U", std::nullopt},
  };
  for (const Case& c : cases) {
    // The icon and name are set so that %i and %c have something to expand to.
    DesktopEntry e{.type = "Application", .name = "My App", .exec = c.exec, .icon = "ic"};
    EXPECT_EQ(exec_arguments(e, "/apps/a.desktop"), c.args) << c.exec;
  }
}

// Empty text is a valid, empty list, unlike an open quote, which gives no list at all.
TEST(DesktopEntry, argument_text_splits_like_shell_words) {
  struct Case {
    std::string text;
    std::optional<Args> args;
  } cases[] = {
      {"", Args{}},
      {"  a  b ", Args{"a", "b"}},
      {R"('it''s' "a b" c\ d $(x) ; |)", Args{"its", "a b", "c d", "$(x)", ";", "|"}},
      {R"("say \"hi\"")", Args{"say \"hi\""}},
      {"user32.dll,LockWorkStation", Args{"user32.dll,LockWorkStation"}},
      {"'open", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(split_arguments(c.text), c.args) << c.text;
}

}  // namespace
}  // namespace zarvel
