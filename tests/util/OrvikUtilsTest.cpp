#include "util/OrvikUtils.h"
#include <gtest/gtest.h>
TEST(OrvikUtils, Placeholder) { EXPECT_EQ(zc::IntToStrZeroPad(7, 3), "007"); }
