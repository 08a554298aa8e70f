// The numbers --save writes: integers take a path of their own, which must
// write what the general path writes, and every text must read back as the
// same float.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tools/orvel-scene/report/float_text.h"

namespace orvel::scene_tool {
namespace {

// The general path alone: the shortest text, or the double's own where the
// shortest reads back through a double as the neighbour.
std::string GeneralText(float value) {
  char text[40];
  char* end = std::to_chars(text, text + sizeof text, value).ptr;
  double back = 0;
  std::from_chars(text, end, back);
  if (static_cast<float>(back) != value) end = std::to_chars(text, text + sizeof text, static_cast<double>(value)).ptr;
  return std::string(text, end);
}

float ReadBack(const std::string& text) {
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  return static_cast<float>(back);
}

TEST(NumberText, IntegersAsTheGeneralPathWritesThem) {
  std::vector<float> values;
  for (int32_t n = -1000000; n <= 1000000; ++n) values.push_back(static_cast<float>(n));
  for (int32_t n = 1000000; n <= (1 << 24); n += 997) values.push_back(static_cast<float>(n));
  // Where the fixed text stops being the shorter, and the edge of the
  // integers a float holds exactly.
  for (float v : {99999.0f, 100000.0f, 120000.0f, 123456.0f, 1000000.0f, 16777215.0f, 16777216.0f, 16777218.0f,
                  1e10f, 3e38f}) {
    values.push_back(v);
    values.push_back(-v);
  }
  for (float value : values) {
    const std::string text = ExactNumberText(value);
    ASSERT_EQ(text, GeneralText(value)) << value;
    ASSERT_EQ(ReadBack(text), value) << text;
  }
}

TEST(NumberText, EdgesOfTheFloats) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0.0"},
      {1.0f, "1"},
      {0.5f, "0.5"},
      {-2.5f, "-2.5"},
      {0.1f, "0.1"},
      {std::numeric_limits<float>::infinity(), "\"inf\""},
      {-std::numeric_limits<float>::infinity(), "\"-inf\""},
      {std::numeric_limits<float>::quiet_NaN(), "\"nan\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExactNumberText(c.value), c.text) << c.value;
  // Every text of a float that is not an integer still reads back as it,
  // from the smallest subnormal up, where a scale by 1.37 would not move.
  EXPECT_EQ(ReadBack(ExactNumberText(std::numeric_limits<float>::denorm_min())), std::numeric_limits<float>::denorm_min());
  for (float value = std::numeric_limits<float>::min(); value < 1e30f; value *= 1.37f) {
    EXPECT_EQ(ReadBack(ExactNumberText(value)), value);
  }
}

}  // namespace
}  // namespace orvel::scene_tool
