// The automation vocabulary's accessors, which every platform's answers go through.
#include "excel/automation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace automation {
namespace {

struct NoMembers : Object {
  Value get(std::string_view, const Args&) override { return {}; }
  void put(std::string_view, const Value&, const Args&) override {}
  Value call(std::string_view, const Args&) override { return {}; }
};

TEST(AsInt, TakesWholeNumbersAlsoWhenExcelAnswersThemAsDoubles) {
  struct Case {
    Value value;
    std::int32_t expected;
  };
  const std::vector<Case> cases = {
      {std::int32_t{7}, 7},
      {3.0, 3},
      {-2.0, -2},
      {0.0, 0},
      {2147483647.0, 2147483647},
      {-2147483648.0, std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(testing::PrintToString(one.expected));
    EXPECT_EQ(as_int(one.value, "Count"), one.expected);
  }
}

TEST(AsInt, RefusesWhatIsNoWholeNumberOfThirtyTwoBits) {
  const std::vector<Value> cases = {2.5,
                                    2147483648.0,
                                    -2147483649.0,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    std::string("3"),
                                    Empty{},
                                    true};
  for (const Value& value : cases) {
    try {
      as_int(value, "ListRows.Count");
      ADD_FAILURE() << "accepted case " << value.data.index();
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "Excel gab f\u00fcr ListRows.Count keine ganze Zahl");
    }
  }
}

TEST(AsObject, TellsNothingFromANonObject) {
  const ObjectRef object = std::make_shared<NoMembers>();
  EXPECT_EQ(as_object(object, "ActiveWorkbook"), object);
  struct Case {
    Value value;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {ObjectRef{}, "Excel gab f\u00fcr ActiveWorkbook kein Objekt (Nothing)"},
      {Empty{}, "Excel gab f\u00fcr ActiveWorkbook kein Objekt"},
      {std::int32_t{1}, "Excel gab f\u00fcr ActiveWorkbook kein Objekt"},
  };
  for (const Case& one : cases) {
    try {
      as_object(one.value, "ActiveWorkbook");
      ADD_FAILURE() << "accepted " << one.expected;
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), one.expected);
    }
  }
}

TEST(AsBool, TakesOnlyABoolean) {
  EXPECT_TRUE(as_bool(true, "Worksheet.ProtectContents"));
  EXPECT_FALSE(as_bool(false, "Worksheet.ProtectContents"));
  for (const Value& value : std::vector<Value>{std::int32_t{1}, Empty{}, std::string("True")}) {
    try {
      as_bool(value, "Worksheet.ProtectContents");
      ADD_FAILURE() << "accepted case " << value.data.index();
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(),
                   "Excel gab f\u00fcr Worksheet.ProtectContents weder True noch False");
    }
  }
}

}  // namespace
}  // namespace automation
