#pragma once
// For test programs that need a display to run but not to be listed.
#include <cstring>

namespace zc::test {

// Whether gtest is only asked for the list of tests (test discovery), which needs no display.
inline bool OnlyListsTests(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "gtest_list_tests"))
            return true;
    return false;
}

} // namespace zc::test
