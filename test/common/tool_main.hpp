#pragma once

// The main() of a suite that checks a built verstamp from outside:
//   SUITE --verstamp=PATH [gtest flags]

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <string_view>

namespace testing_tool {

// Sets tool to the absolute path given by --verstamp= and runs every test.
inline int run_all_tests_on(std::filesystem::path& tool, int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string_view flag = "--verstamp=";
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with(flag))
            tool = std::filesystem::absolute(std::string_view(argv[i]).substr(flag.size()));
    if (tool.empty() && !::testing::GTEST_FLAG(list_tests)) {
        std::cerr << "usage: " << argv[0] << " --verstamp=PATH [gtest flags]\n";
        return 2;
    }
    return RUN_ALL_TESTS();
}

} // namespace testing_tool
