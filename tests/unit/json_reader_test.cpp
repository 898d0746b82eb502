#include "common/json_reader.h"

#include <gtest/gtest.h>

#include <string>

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
      "1e400",     "-1e400",    "\"\\ud800\"",               "\"\xff\"", "\"a\x01\"",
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
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    const auto read = read_json(text);
    const auto checked = check_json(text);
    ASSERT_EQ(checked.has_value(), read.has_value());
    if (checked) {
      EXPECT_EQ(checked->text(), text);
    } else {
      EXPECT_EQ(checked.error(), read.error());
    }
  }
  EXPECT_EQ(check_json("[{\"a\":[1]}]", 2).error(), JsonReadError::TooDeep);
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
