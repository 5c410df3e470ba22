/*
 * Checks the shelf through the host's command dispatcher where a command exists, and by direct
 * calls for the name helpers, the picker and window drags. Fake files, picker, drag source and
 * desktop shell stand behind the commands, so each test arranges their state, makes a call, and
 * reads the answer or the events the app emitted. Faults are injected into those fakes to reach
 * the error paths.
 */
#include "desk/shelf.h"

#include <gtest/gtest.h>

#include "app/test_services.h"
#include "core/log_capture.h"

namespace zarvel {
namespace {

// Pure text cases with no file system behind them. They cover both separators, roots, trailing
// separators, names with odd dots, and a non-ASCII extension that must be lower-cased beyond
// ASCII.
TEST(ShelfNames, name_and_extension_from_the_path_text) {
  struct Case {
    std::string path, name, ext;
  } cases[] = {
      {"C:\\Photos\\IMG.JPEG", "IMG.JPEG", "jpeg"},
      {"C:\\", "C:\\", ""},
      {"C:\\dir\\", "dir", ""},
      {"/", "/", ""},
      {"/home/u/..", "/home/u/..", ""},
      {"/home/u/docs//", "docs", ""},
      {"notes.", "notes.", ""},
      {".gitignore", ".gitignore", ""},
      {"a.tar.gz", "a.tar.gz", "gz"},
      {"/x/\xC3\x89T\xC3\x89.P\xC3\x8ENG", "\xC3\x89T\xC3\x89.P\xC3\x8ENG", "p\xC3\xAEng"},  // ÉTÉ.PÎNG
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shelf_file_name(c.path), c.name) << c.path;
    // The extension is taken from the computed name, the same chain describe_file uses, so a dot
    // in a parent folder cannot leak into it.
    EXPECT_EQ(shelf_file_ext(shelf_file_name(c.path)), c.ext) << c.path;
  }
}

class ShelfTest : public HostTest {
 protected:
  // Adds a fake file of exactly `size` bytes under /home/u and returns its path, so size limits
  // can be hit to the byte.
  std::string file(const std::string& name, size_t size, char fill = 'x') {
    const std::string p = "/home/u/" + name;
    fakes.files.add_file(p, std::string(size, fill));
    return p;
  }
  // Goes through the "file_info" command, so argument parsing and the answer's JSON are exercised
  // along with describe_files.
  Json info(const std::vector<std::string>& paths) {
    auto c = call("file_info", Json{{"paths", paths}}.dump());
    return c.resolver->value();
  }
};

// One path for each way to lose a thumbnail: empty, one byte over the limit, wrong extension, a
// folder with an image name, and a missing file. The file of exactly kThumbMaxBytes keeps its
// thumbnail, as the limit is inclusive.
TEST_F(ShelfTest, file_info_describes_each_path_in_order_with_thumbnails_only_for_small_images) {
  const std::string png = file("shot.PNG", 3, 'a');
  const std::string empty = file("empty.jpeg", 0);
  const std::string at_limit = file("big.jpg", kThumbMaxBytes);
  const std::string over = file("huge.jpg", kThumbMaxBytes + 1);
  const std::string text = file("notes.txt", 5);
  const std::string folder = "/home/u/pics.png";
  fakes.files.add_folder(folder);
  const std::string missing = "/home/u/gone.webp";

  Json list = info({png, empty, at_limit, over, text, folder, missing});
  ASSERT_EQ(list.size(), 7u);
  // The three bytes "aaa" encode to "YWFh" in base64. The name keeps its capitals while "ext" is
  // lower-cased.
  EXPECT_EQ(list[0], Json::parse(R"({"path":")" + png +
                                 R"(","name":"shot.PNG","ext":"png","size":3,"is_dir":false,"exists":true,)"
                                 R"("thumb":"data:image/png;base64,YWFh"})"));
  EXPECT_TRUE(list[1]["thumb"].is_null());
  EXPECT_TRUE(list[2]["thumb"].get<std::string>().starts_with("data:image/jpeg;base64,"));
  EXPECT_EQ(list[3]["size"], kThumbMaxBytes + 1);
  EXPECT_TRUE(list[3]["thumb"].is_null());
  EXPECT_TRUE(list[4]["thumb"].is_null());
  EXPECT_EQ(list[5]["is_dir"], true);
  EXPECT_EQ(list[5]["size"], 0);
  EXPECT_TRUE(list[5]["thumb"].is_null());
  EXPECT_EQ(list[6], Json::parse(R"({"path":")" + missing +
                                 R"(","name":"gone.webp","ext":"webp","size":0,"is_dir":false,"exists":false,)"
                                 R"("thumb":null})"));
}

// The stat succeeds and only the read fails, so size and existence must survive while the
// thumbnail falls back to null.
TEST_F(ShelfTest, an_unreadable_image_is_described_without_its_thumbnail) {
  const std::string png = file("locked.png", 3);
  fakes.files.fail(FakeFiles::Op::kRead, png, "Permission denied");
  Json list = info({png});
  EXPECT_EQ(list[0]["exists"], true);
  EXPECT_EQ(list[0]["size"], 3);
  EXPECT_TRUE(list[0]["thumb"].is_null());
}

// Compares the answer's text, not parsed JSON, because equality of parsed objects would not show a
// change in key order.
TEST_F(ShelfTest, file_info_keys_go_out_in_record_order) {
  auto c = call("file_info", R"({"paths":["/nowhere/x"]})");
  EXPECT_EQ(c.resolver->resolved.at(0),
            R"([{"path":"/nowhere/x","name":"x","ext":"","size":0,"is_dir":false,"exists":false,"thumb":null}])");
}

// Spaces, "&", "^" and "%PATH%" mean something to command shells; the path must arrive as one
// unaltered string.
TEST_F(ShelfTest, open_and_reveal_hand_the_whole_path_to_the_desktop) {
  const std::string odd = "/tmp/a & b ^c %PATH%.txt";
  EXPECT_TRUE(call("open_path", Json{{"path", odd}}.dump()).resolver->value().is_null());
  EXPECT_TRUE(call("reveal_path", Json{{"path", odd}}.dump()).resolver->value().is_null());
  EXPECT_EQ(file_shell.opened, std::vector<std::string>{odd});
  EXPECT_EQ(file_shell.revealed, std::vector<std::string>{odd});

  file_shell.fail_with = "No such file or directory";
  EXPECT_EQ(call("open_path", R"({"path":"/x"})").resolver->error_text(), "No such file or directory");
  // A missing argument must be named in the error text.
  EXPECT_NE(call("reveal_path", "{}").resolver->error_text().find("`path`"), std::string::npos);
}

// The empty entry is dropped, and the byte 0xFF, which is never valid in UTF-8, becomes U+FFFD.
// Cancelling gives an empty list, not an error.
TEST_F(ShelfTest, picker_answers_the_chosen_paths_as_text) {
  file_picker.answer = std::vector<std::string>{"/home/u/a.txt", "", "/home/u/b\xFF.png"};
  auto picked = pick_files_dialog(file_picker, kPickFilesTitle);
  ASSERT_TRUE(picked.ok());
  EXPECT_EQ(picked.value(), OrderedJson::parse("[\"/home/u/a.txt\", \"/home/u/b\\ufffd.png\"]"));
  EXPECT_EQ(file_picker.titles, std::vector<std::string>{"Add to Shelf"});

  file_picker.answer = std::vector<std::string>{};  // cancelled
  EXPECT_EQ(pick_files_dialog(file_picker, kPickFilesTitle).value(), OrderedJson::array());

  file_picker.answer = Error{"no display"};
  EXPECT_EQ(pick_files_dialog(file_picker, kPickFilesTitle).error(), "no display");
}

TEST(PickFilesTitle, says_what_the_dialog_adds_to) {
  EXPECT_EQ(pick_files_title(std::nullopt).value(), "Add to Shelf");
  EXPECT_EQ(pick_files_title("shelf").value(), "Add to Shelf");
  EXPECT_EQ(pick_files_title("apps").value(), "Add to Quick Launch");
  // The argument is a purpose word; the title text itself is not accepted.
  EXPECT_FALSE(pick_files_title("Add to Shelf").ok());
}

TEST_F(ShelfTest, one_file_dialog_at_a_time) {
  // Holds the first dialog open until release(), so the calls below are certain to arrive while it
  // is still unanswered.
  file_picker.user.arm();
  auto first = make_fake_invoke("pick_files", Json::object(), app);
  ASSERT_TRUE(dispatch_command(env, first.invoke));
  ASSERT_TRUE(file_picker.user.await_held(1));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(await_call("pick_files").resolver->error_text(), kFileDialogOpenError);
  }
  EXPECT_FALSE(first.resolver->answered());
  file_picker.answer = std::vector<std::string>{"/home/u/a.txt"};
  file_picker.user.release();
  ASSERT_TRUE(await_answer(first.resolver));
  EXPECT_EQ(first.resolver->value(), Json::parse(R"(["/home/u/a.txt"])"));
  EXPECT_EQ(await_call("pick_files").resolver->value(), Json::parse(R"(["/home/u/a.txt"])")) << "the next may open";
  // Two titles for five calls: the three refused ones never reached the picker.
  EXPECT_EQ(file_picker.titles.size(), 2u);
}

TEST_F(ShelfTest, window_drags_become_file_drag_events) {
  struct Case {
    DragDropKind kind;
    std::string payload;
  } cases[] = {
      {DragDropKind::kEnter, R"({"kind":"enter","paths":["/a b","/c\ufffd"]})"},
      {DragDropKind::kOver, R"({"kind":"over","paths":[]})"},
      {DragDropKind::kDrop, R"({"kind":"drop","paths":["/a b","/c\ufffd"]})"},
      {DragDropKind::kLeave, R"({"kind":"leave","paths":[]})"},
  };
  for (const Case& c : cases) {
    // Cleared each round so that exactly one event per drag message is checked.
    app->emitted.clear();
    // Every kind is given the same two paths, which shows that over and leave drop them on
    // purpose.
    emit_file_drag(app, DragDropEvent{c.kind, {"/a b", "/c\xFF"}, {}});
    EXPECT_EQ(app->payloads_of("file-drag"), std::vector<std::string>{c.payload});
  }
}

TEST_F(ShelfTest, drag_out_ends_exactly_once_with_the_targets_answer) {
  LogCapture log;
  const std::string kept = file("keep.txt", 1);
  EXPECT_TRUE(call("shelf_drag", Json{{"paths", {"/gone/x", kept}}}.dump()).resolver->value().is_null());
  // The missing path is filtered out before the source sees the list, and the one that exists is
  // still dragged.
  ASSERT_EQ(drag_source.drags, std::vector<std::vector<std::string>>{{kept}});
  EXPECT_TRUE(app->payloads_of("shelf-drag-end").empty());  // the drag is still on
  drag_source.pending_end(true);
  drag_source.pending_end(false);  // a second report of the same drag
  EXPECT_EQ(app->payloads_of("shelf-drag-end"), std::vector<std::string>{"true"});
  // A partly missing selection is not a failure, so nothing is logged.
  EXPECT_TRUE(log.text().empty());
}

// Three refusals in turn: no paths, no existing paths, and a source that cannot start. Each ends
// the drag with "false", but only the last two leave a log line.
TEST_F(ShelfTest, drag_out_failures_end_false_and_log_why_when_they_started) {
  LogCapture log;
  call("shelf_drag", R"({"paths":[]})");
  EXPECT_EQ(app->payloads_of("shelf-drag-end"), std::vector<std::string>{"false"});
  EXPECT_TRUE(log.text().empty());

  call("shelf_drag", R"({"paths":["/gone/a","/gone/b"]})");
  drag_source.start_error = "no pointer to drag with";
  call("shelf_drag", Json{{"paths", {file("a.txt", 1)}}}.dump());
  EXPECT_EQ(app->payloads_of("shelf-drag-end"), (std::vector<std::string>{"false", "false", "false"}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"dragout: file not found", "dragout: no pointer to drag with"}));
  // Only the third call reached the source; the fake records a drag even when its start fails.
  EXPECT_EQ(drag_source.drags.size(), 1u);

  // When the event loop refuses the task, the command itself answers with the error and the source
  // is not asked again.
  app->post_error = "the program is closing";
  EXPECT_EQ(call("shelf_drag", Json{{"paths", {file("b.txt", 1)}}}.dump()).resolver->error_text(),
            "the program is closing");
  EXPECT_EQ(drag_source.drags.size(), 1u);
}

}  // namespace
}  // namespace zarvel
