// The identifier check shared by the commands that take a cloud UUID as
// given: its four written forms pass, and nothing that could change a path.
#include "common/uuid_text_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::common {
namespace {

TEST(UuidTextForms, AcceptsTheFourWrittenFormsAndNothingElse) {
  const std::string hyphenated = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  for (const std::string& id : {hyphenated, std::string("3F2504E04F8941D39A0C0305E82C3301"),
                                "{" + hyphenated + "}", "urn:uuid:" + hyphenated,
                                std::string("3F2504E0-4F89-41D3-9A0C-0305E82C3301")}) {
    EXPECT_TRUE(is_uuid_in_any_form(id)) << id;
  }
  for (const std::string& id :
       {std::string("3f2504e0-4f89-41d3-9a0c-0305e82c330"), std::string("."), std::string(".."), std::string("/"),
        std::string(""), " " + hyphenated, "URN:UUID:" + hyphenated, "{" + hyphenated, "urn:uuid:{" + hyphenated + "}",
        std::string("3f2504e04f8941d39a0c0305e82c330g"), std::string("3f2504e0_4f89_41d3_9a0c_0305e82c3301")}) {
    EXPECT_FALSE(is_uuid_in_any_form(id)) << id;
  }
}

}  // namespace
}  // namespace korvane::common
