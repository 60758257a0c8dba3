// SPDX-License-Identifier: MIT

#include "tool/text/json_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/test_support.h"

namespace d88 {
namespace {

// Runs write against a JsonWriter over a TextOut on the file that WrittenText hands it, and
// returns the text that file ends up holding; the EXPECT_TRUE catches a write error on the TextOut
// even when the text still compares equal.
std::string Json(const std::function<void(JsonWriter*)>& write) {
  return d88test::WrittenText([&](std::FILE* file) {
    TextOut out(file);
    JsonWriter json(&out);
    write(&json);
    EXPECT_TRUE(out.ok());
  });
}

// The expected text puts commas only between siblings, never after an opening bracket or a key's
// colon, writes empty containers as {} and [], and ends the document with one line feed from End.
TEST(JsonWriterTest, CommasAndNesting) {
  EXPECT_EQ(Json([](JsonWriter* json) {
              json->BeginObject();
              json->Key("a");
              json->Int(-5);
              json->Key("b");
              json->BeginArray();
              json->Bool(true);
              json->Null();
              json->BeginObject();
              json->EndObject();
              json->BeginArray();
              json->EndArray();
              json->EndArray();
              json->Key("c");
              // The int64_t operand makes the shift 64-bit; 1 << 40 is 1099511627776, which no
              // 32-bit int holds.
              json->Int(int64_t{1} << 40);
              json->EndObject();
              json->End();
            }),
            "{\"a\":-5,\"b\":[true,null,{},[]],\"c\":1099511627776}\n");
}

// Each case pairs one call on the writer with the whole document it must produce, so a lone string
// is a complete top-level value.
TEST(JsonWriterTest, StringsAreEscapedAndAlwaysUtf8) {
  const struct {
    std::function<void(JsonWriter*)> write;
    std::string json;
  } cases[] = {
      {[](JsonWriter* j) { j->String("say \"\\\" /"); }, R"("say \"\\\" /")"},
      {[](JsonWriter* j) { j->String("\x01\n\x1F\x7F"); },
       R"("\u0001\u000a\u001f\u007f")"},
      {[](JsonWriter* j) { j->String("\xE3\x83\x87"); }, "\"\xE3\x83\x87\""},
      // Bytes that are not UTF-8: one replacement each.
      {[](JsonWriter* j) {
         // The three bytes before B give three replacements, so a lead byte cut short and a stray
         // continuation byte are each replaced alone; the two bytes after B likewise give two.
         j->String(
             "A\x83\xE3\x83"
             "B\xC0\xAF");
       },
       "\"A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "B\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {[](JsonWriter* j) {
         j->Cp932String(
             "\x83\x66\x81\x5B"
             "\x01\x80");
       },
       "\"\xE3\x83\x87\xE3\x83\xBC\\u0001\xEF\xBF\xBD\""},
      {[](JsonWriter* j) { j->HexString("\x83\x66 A"); }, "\"83662041\""},
  };
  // Each case builds a fresh writer through Json, so no state carries from one case to the next.
  for (const auto& c : cases) EXPECT_EQ(Json(c.write), c.json);
}

// Opens kMaxDepth arrays, as deep as a document may go.
void Nest(JsonWriter* json) {
  // Leaves every array open; callers either close them all or push one level too far.
  for (int32_t i = 0; i < JsonWriter::kMaxDepth; ++i) json->BeginArray();
}

// Exactly kMaxDepth levels must still be accepted, with no error, and close back to a complete
// document.
TEST(JsonWriterTest, NestsUpToItsDepth) {
  std::string expected(JsonWriter::kMaxDepth, '[');
  expected += std::string(JsonWriter::kMaxDepth, ']') + "\n";
  EXPECT_EQ(Json([](JsonWriter* json) {
              Nest(json);
              for (int32_t i = 0; i < JsonWriter::kMaxDepth; ++i) {
                json->EndArray();
              }
              json->End();
            }),
            expected);
}

// Each broken contract aborts, naming the check, before the document lies.
TEST(JsonWriterDeathTest, BrokenContractsAbort) {
  // The check strings are regular expressions for EXPECT_DEATH, so the brackets in object_[depth_
  // - 1] are escaped.
  const struct {
    std::function<void(JsonWriter*)> write;
    const char* check;
  } cases[] = {
      {[](JsonWriter* j) {
         Nest(j);
         // One container past kMaxDepth trips the depth check, whether it is an object here or an
         // array in the next case.
         j->BeginObject();
       },
       "depth_ < kMaxDepth"},
      {[](JsonWriter* j) {
         Nest(j);
         j->BeginArray();
       },
       "depth_ < kMaxDepth"},
      {[](JsonWriter* j) { j->EndObject(); }, "check failed: depth_ > 0\n"},
      {[](JsonWriter* j) { j->EndArray(); }, "check failed: depth_ > 0\n"},
      {[](JsonWriter* j) {
         // Closing with the wrong kind of bracket trips the check that the innermost open
         // container is of that kind.
         j->BeginArray();
         j->EndObject();
       },
       "object_\\[depth_ - 1\\] == object"},
      {[](JsonWriter* j) {
         j->BeginObject();
         j->EndArray();
       },
       "object_\\[depth_ - 1\\] == object"},
      {[](JsonWriter* j) {
         // A key with no value after it cannot be closed.
         j->BeginObject();
         j->Key("a");
         j->EndObject();
       },
       "!after_key_"},
      {[](JsonWriter* j) { j->Key("a"); },
       "depth_ > 0 && object_\\[depth_ - 1\\]"},
      {[](JsonWriter* j) {
         j->BeginArray();
         j->Key("a");
       },
       "depth_ > 0 && object_\\[depth_ - 1\\]"},
      {[](JsonWriter* j) {
         j->BeginObject();
         j->Key("a");
         j->Key("b");
       },
       "!after_key_"},
      {[](JsonWriter* j) {
         // Inside an object a value must follow a key.
         j->BeginObject();
         j->Int(1);
       },
       "check failed: after_key_"},
      {[](JsonWriter* j) {
         // A document holds only one top-level value.
         j->Int(1);
         j->Int(2);
       },
       "!has_value_"},
      {[](JsonWriter* j) {
         // A closed empty array already counts as the top-level value, so a second container is
         // refused.
         j->BeginArray();
         j->EndArray();
         j->BeginArray();
       },
       "!has_value_"},
      {[](JsonWriter* j) { j->End(); }, "check failed: has_value_"},
      {[](JsonWriter* j) {
         // End needs every container closed as well as a value written.
         j->BeginArray();
         j->End();
       },
       "depth_ == 0"},
  };
  // SCOPED_TRACE names the failing case's check in the output.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    EXPECT_DEATH(Json(c.write), c.check);
  }
}

}  // namespace
}  // namespace d88
