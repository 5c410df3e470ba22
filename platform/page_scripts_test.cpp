/*
 * Pins the text builders to exact strings and parse_invoke_message to the command and arguments it
 * yields or to its failure. Nothing here runs a script or needs a page: inputs go in as literals
 * and the results are compared as text or JSON. The tests share no state, so they hold in any
 * order.
 */
#include "platform/page_scripts.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(EventDelivery, writes_name_and_payload_as_escaped_json_in_their_order) {
  Result<std::string> s = event_delivery_script("media", R"({"title":"a</script>\u2028b","artist":"é","album":1})");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value(),
            "window.__ZARVEL__&&window.__ZARVEL__.__deliver(\"media\","
            "{\"title\":\"a</script>\\u2028b\",\"artist\":\"\\u00e9\",\"album\":1});");
}

TEST(EventDelivery, refuses_what_is_not_one_json_value) {
  // "1 2" begins with a whole value, so the parser must also reject what trails it. The alert text
  // would otherwise close the __deliver call early and run as code.
  for (const char* bad : {"", "{", "1 2", "{\"a\":1});alert(1", "undefined"}) {
    EXPECT_FALSE(event_delivery_script("x", bad).ok()) << bad;
  }
  // An event name is data too.
  Result<std::string> s = event_delivery_script("a\");alert(1);(\"", "null");
  ASSERT_TRUE(s.ok());
  // The quotes inside the name must carry backslashes, which keeps the whole name within one
  // string literal.
  EXPECT_NE(s.value().find(R"("a\");alert(1);(\"")"), std::string::npos);
}

TEST(InvokeReply, is_made_in_the_json_texts_own_buffer) {
  EXPECT_EQ(invoke_reply_text(false, "\"no\""), "e\"no\"");
  // A web body of megabytes: prefixed where it lies, never held twice.
  std::string json = "\"" + std::string(8 << 20, 'b') + "\"";
  // The prefix needs one byte more. Without spare capacity the insertion would reallocate, and the
  // address taken below, after this reserve, would no longer match.
  json.reserve(json.size() + 1);
  const char* buffer = json.data();
  std::string reply = invoke_reply_text(true, std::move(json));
  EXPECT_EQ(static_cast<const void*>(reply.data()), static_cast<const void*>(buffer));
  EXPECT_EQ(reply.compare(0, 3, "o\"b"), 0);
  // 8388608 letters, two quotes and the prefix make 8388611.
  EXPECT_EQ(reply.size(), (size_t(8) << 20) + 3);
}

TEST(InvokeMessage, reads_command_and_arguments) {
  InvokeMessage m = parse_invoke_message(R"({"cmd":"open_url","args":{"url":"https://x"}})").value();
  EXPECT_EQ(m.command, "open_url");
  EXPECT_EQ(m.args, Json({{"url", "https://x"}}));
  // Missing or non-object arguments read as none.
  EXPECT_EQ(parse_invoke_message(R"({"cmd":"app_ready"})").value().args, Json::object());
  EXPECT_EQ(parse_invoke_message(R"({"cmd":"a","args":[1]})").value().args, Json::object());
  // Unlike the arguments, the command has no fallback: it must be there and be a string.
  for (const char* bad : {"", "[]", "{\"cmd\":3}", "{\"args\":{}}", "not json"}) {
    EXPECT_FALSE(parse_invoke_message(bad).ok()) << bad;
  }
}

TEST(InvokeMessage, reads_lone_surrogates_as_replacement_characters) {
  // U+FFFD is EF BF BD in UTF-8. In the third case the first high half has no low half after it
  // and is replaced, while the second pairs up as U+1F600. In the last, the first two backslashes
  // are one escaped backslash and the third begins the surrogate's escape, so backslashes must be
  // taken in pairs.
  struct Case {
    const char* json_text;  // the "t" argument as JSON.stringify writes it
    const char* read;
  } cases[] = {
      {R"("ab\ud83d")", "ab\xEF\xBF\xBD"},                       // cut after the high half
      {R"("\ude00cd")", "\xEF\xBF\xBD" "cd"},                     // a low half alone
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // a lone half before a pair
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},                 // a whole pair is kept
      {R"("\\ud83d")", "\\ud83d"},                                // an escaped backslash, not an escape
      {R"("\\\ud83d")", "\\\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string text = std::string(R"({"cmd":"clip_set","args":{"t":)") + c.json_text + "}}";
    Result<InvokeMessage> m = parse_invoke_message(text);
    ASSERT_TRUE(m.ok()) << c.json_text;
    EXPECT_EQ(m.value().command, "clip_set");
    EXPECT_EQ(m.value().args["t"], c.read) << c.json_text;
  }
}

TEST(DragPayload, carries_paths_as_valid_utf8_and_the_position) {
  EXPECT_EQ(drag_event_payload({"/home/u/a b.txt", "/tmp/bad\xFF"}, {12, -3}),
            R"({"paths":["/home/u/a b.txt","/tmp/bad\ufffd"],"position":{"x":12,"y":-3}})");
  EXPECT_EQ(drag_event_name(DragDropKind::kEnter), "zarvel://drag-enter");
  EXPECT_EQ(drag_event_name(DragDropKind::kLeave), "zarvel://drag-leave");
}

}  // namespace
}  // namespace zarvel
