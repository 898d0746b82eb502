#include "common/json_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json_surrogates.h"
#include "common/json_writer.h"

namespace korvane::common {
namespace {

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text += std::string(depth, '}');
  return text;
}

TEST(JsonReader, NestingLimitIsInclusiveAt127) {
  EXPECT_TRUE(read_json(nested_arrays(127)));
  EXPECT_EQ(read_json(nested_arrays(128)).error(), JsonReadError::TooDeep);
  EXPECT_TRUE(read_json(nested_objects(127)));
  EXPECT_EQ(read_json(nested_objects(128)).error(), JsonReadError::TooDeep);
  // Mixed containers count alike; a scalar inside adds no level.
  EXPECT_TRUE(read_json("[{\"a\":[1]}]", 3));
  EXPECT_EQ(read_json("[{\"a\":[1]}]", 2).error(), JsonReadError::TooDeep);
  // Depth, not total size: many siblings at one level are fine.
  std::string siblings = "[";
  for (int i = 0; i < 1000; ++i) siblings += "[],";
  siblings += "[]]";
  EXPECT_TRUE(read_json(siblings, 2));
}

TEST(JsonReader, RefusesDuplicateKeysAtAnyLevel) {
  EXPECT_EQ(read_json(R"({"a":1,"a":1})").error(), JsonReadError::DuplicateKey);
  EXPECT_EQ(read_json(R"({"x":{"b":[],"b":null}})").error(), JsonReadError::DuplicateKey);
  EXPECT_EQ(read_json(R"([{"k":1},{"k":2,"k":3}])").error(), JsonReadError::DuplicateKey);
  // The same key in two different objects is no duplicate.
  EXPECT_TRUE(read_json(R"([{"k":1},{"k":2}])"));
  // Keys are compared after unescaping.
  EXPECT_EQ(read_json(R"({"a":1,"\u0061":2})").error(), JsonReadError::DuplicateKey);
}

TEST(JsonReader, AcceptsExactlyOneValueWithJsonWhitespaceAround) {
  const std::string_view accepted[] = {"1", " \t\r\n{}\n ", "\"text\"", "null", "true", "[1,2.5,\"x\"]"};
  for (std::string_view text : accepted) EXPECT_TRUE(read_json(text)) << text;

  const std::string_view refused[] = {
      "",          "   ",       "1 2",      "{} x",         "[1,]",     "{\"a\":1,}",
      "'single'",  "// c\n1",   "\xEF\xBB\xBF{}",            "\f1",      "NaN",
      "1e400",     "-1e400",    "\"\xff\"", "\"a\x01\"",
      // Text after a NUL byte is not read by the parser underneath: refused,
      // never silently dropped.
      std::string_view("184467440737\0\0009551616", 20), std::string_view("{}\0", 3),
  };
  for (std::string_view text : refused) {
    EXPECT_EQ(read_json(text).error(), JsonReadError::Syntax) << text;
  }
}

TEST(JsonReader, KeepsIntegersAndFloatsApart) {
  auto value = read_json(R"({"f":2.0,"i":2,"n":-3,"u":18446744073709551615,"big":18446744073709551616,"e":1e2})");
  ASSERT_TRUE(value);
  EXPECT_TRUE((*value)["f"].is_number_float());
  EXPECT_TRUE((*value)["i"].is_number_integer());
  EXPECT_FALSE((*value)["i"].is_number_float());
  EXPECT_TRUE((*value)["u"].is_number_unsigned());
  EXPECT_TRUE((*value)["big"].is_number_float());
  EXPECT_EQ(write_json(*value).value(),
            R"({"big":1.8446744073709552e+19,"e":100.0,"f":2.0,"i":2,"n":-3,"u":18446744073709551615})");
}

TEST(JsonChecker, AgreesWithTheReaderAndKeepsTheTextAsItCame) {
  const std::string cases[] = {
      "1", " \t\r\n{}\n ", "[1,2.5,\"x\"]", R"({"z":1, "a":{"b":[null]}})", R"([{"k":1},{"k":2}])",
      R"({"a":1,"a":1})", R"({"x":{"b":[],"b":null}})", R"({"a":1,"\u0061":2})", R"([{"k":1},{"k":2,"k":3}])",
      "", "1 2", "[1,]", "\xEF\xBB\xBF{}", "NaN", "1e400", "\"\\ud800\"", "\"\xff\"", "\"a\x01\"",
      nested_arrays(127), nested_arrays(128), nested_objects(127), nested_objects(128),
      // Escapes: every short form, paired and lone surrogates, bad hex.
      R"(["\"\\\/\b\f\n\r\t","\u00e9\uD83D\uDE00"])", R"("\ud83d\ude00")", R"("\udc00")", R"("\ud800\u0041")",
      R"("\u12G4")", R"("\x")", "\"\\", "\"abc", R"({"\ud800":1,"\udbff":2})", R"("\ud800\")",
      // Keys equal only after unescaping, keys differing by escape only.
      R"({"\n":1,"\u000a":2})", R"({"\ud83d\ude00":1,"😀":2})", R"({"a\/b":1,"a/b":2})", R"({"\u00e9":1,"e":2})",
      // UTF-8: overlong, surrogate, past U+10FFFF, truncated; valid four bytes.
      "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE2\x82\"", "\"\xF0\x9F\x98\x80\"",
      // Numbers: grammar, integers past 64 bits, overflow and underflow.
      "-0", "0.5e-3", "1E+2", "01", "-", "1.", ".5", "1e", "+1", "-01", "123456789012345678901234567890",
      "-9223372036854775809", "1e308", "1.8e308", "1e-400", std::string(309, '9'), std::string(310, '9'),
      "[1,2]x", "tru", "nulls", "{\"a\" 1}", "{\"a\":1,}", "{1:2}", "[", "{",
      // Duplicates after a syntax fault, and the reverse: the first fault counts.
      R"({"a":1,"a")", R"([1e400,{"a":1,"a":2}])", R"({"a":[1,,]})",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    const auto read = read_json(text);
    const auto checked = check_json(text);
    ASSERT_EQ(checked.has_value(), read.has_value());
    if (checked) {
      // Kept as it came, but for a lone surrogate, which reads as U+FFFD.
      std::string expected = text;
      replace_lone_surrogate_escapes(expected);
      EXPECT_EQ(checked->text(), expected);
      EXPECT_EQ(read_json(checked->text()), read);
    } else {
      EXPECT_EQ(checked.error(), read.error());
    }
  }
  EXPECT_EQ(check_json("[{\"a\":[1]}]", 2).error(), JsonReadError::TooDeep);
}

// A web client that cuts a text inside an emoji sends half of a surrogate
// pair; the rest of the text and of the reply is kept.
TEST(JsonReader, ReadsALoneSurrogateAsTheReplacementCharacter) {
  struct Case {
    std::string json;
    std::string value;       // the string read, as UTF-8
    std::string carried;     // the text check_json carries on
  };
  const Case cases[] = {
      {R"("\ud800")", "\xEF\xBF\xBD", R"("\ufffd")"},
      {R"("\uDBFF")", "\xEF\xBF\xBD", R"("\ufffd")"},
      {R"("a\udc00b")", "a\xEF\xBF\xBD" "b", R"("a\ufffdb")"},
      {R"("\ud800\u0041")", "\xEF\xBF\xBD" "A", R"("\ufffd\u0041")"},
      {R"("\ud800\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80", R"("\ufffd\ud83d\ude00")"},
      {R"("\ude00\ud83d")", "\xEF\xBF\xBD\xEF\xBF\xBD", R"("\ufffd\ufffd")"},
      // An escaped backslash before "ud800" is text, not an escape.
      {R"("\\ud800")", "\\ud800", R"("\\ud800")"},
      {R"("\\\ud800")", "\\\xEF\xBF\xBD", R"("\\\ufffd")"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto read = read_json(c.json);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c.value);
    const auto checked = check_json(c.json);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->text(), c.carried);
  }
  // In a key, too; every other rule still holds.
  EXPECT_EQ(read_json(R"({"\ud800":1})").value(), nlohmann::json({{"\xEF\xBF\xBD", 1}}));
  EXPECT_EQ(read_json(R"({"\ud800":1,"\ufffd":2})").error(), JsonReadError::DuplicateKey);
  EXPECT_EQ(read_json(R"(["\ud800",])").error(), JsonReadError::Syntax);
  EXPECT_EQ(read_json(R"("\ud80")").error(), JsonReadError::Syntax);
}

// Objects past the size where the checker indexes its keys still find a
// duplicate wherever it stands.
TEST(JsonChecker, FindsDuplicatesInLargeObjects) {
  for (int duplicate : {-1, 0, 5, 16, 17, 199}) {
    std::string text = "{";
    for (int i = 0; i < 200; ++i) text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"key" + std::to_string(duplicate < 0 ? 200 : duplicate) + "\":0}";
    SCOPED_TRACE(duplicate);
    EXPECT_EQ(check_json(text).has_value(), duplicate < 0);
    if (duplicate >= 0) {
      EXPECT_EQ(check_json(text).error(), JsonReadError::DuplicateKey);
    }
    EXPECT_EQ(read_json(text).has_value(), duplicate < 0);
  }
  // Keys of a closed object do not count against its parent or siblings.
  EXPECT_TRUE(check_json(R"({"a":{"b":1},"b":{"a":2},"c":[{"a":1},{"a":2}]})"));
}

TEST(JsonReader, LocatesTheFirstRepeatedKey) {
  using Steps = std::vector<std::string>;
  const std::pair<std::string_view, Steps> cases[] = {
      {R"({"a":1,"a":2})", Steps{"a"}},
      {R"({"a":{"b":1,"c":[1,{"d":1,"d":2}]}})", Steps{"a", "c", "[1]", "d"}},
      {R"({"a":[{"x":1},{"x":1}],"b":{"x":1,"y":2,"x":3}})", Steps{"b", "x"}},
      {R"([0,[1,2],{"k":1,"k":1}])", Steps{"[2]", "k"}},
      {R"({"a":{"b":1},"b":{"a":2}})", Steps{}},
      {R"({"a":1,"a")", Steps{"a"}},
      {R"({"a":)", Steps{}},
  };
  for (const auto& [text, steps] : cases) EXPECT_EQ(locate_duplicate_key(text), steps) << text;
}

TEST(JsonWriter, HeldJsonSortsKeysByBytesAndRecordsKeepTheirOrder) {
  auto held = read_json(R"({"b":1,"a":{"z":true,"Z":false},"\u00e9":0,"A":null})");
  ASSERT_TRUE(held);
  EXPECT_EQ(write_json(*held).value(), "{\"A\":null,\"a\":{\"Z\":false,\"z\":true},\"b\":1,\"\xc3\xa9\":0}");

  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["zeta"] = 1;
  record["alpha"] = "text with \"quotes\" and \n";
  EXPECT_EQ(write_json(record).value(), R"({"zeta":1,"alpha":"text with \"quotes\" and \n"})");
}

TEST(JsonWriter, RefusesTextThatIsNotUtf8) {
  EXPECT_FALSE(write_json(nlohmann::json(std::string("\xff"))));
  EXPECT_EQ(write_json(nlohmann::json("caf\xc3\xa9")).value(), "\"caf\xc3\xa9\"");
}

}  // namespace
}  // namespace korvane::common
