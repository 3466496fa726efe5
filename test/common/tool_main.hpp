#pragma once

// The main() of a suite that checks a built verstamp from outside:
//   SUITE --verstamp=PATH [--emulator=PROGRAM] [gtest flags]
// --emulator names a program that runs the tool when the host can't run it by itself, as qemu
// runs a build for another processor: the tool then starts as PROGRAM PATH ARGS.

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <string_view>

namespace testing_tool {

struct Tool {
    std::filesystem::path path;
    std::string emulator; // empty: the host runs the tool itself
};

// Fills in tool from the flags and runs every test.
inline int run_all_tests_on(Tool& tool, int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--verstamp="))
            tool.path = std::filesystem::absolute(arg.substr(arg.find('=') + 1));
        else if (arg.starts_with("--emulator="))
            tool.emulator = arg.substr(arg.find('=') + 1);
    }
    if (tool.path.empty() && !::testing::GTEST_FLAG(list_tests)) {
        std::cerr << "usage: " << argv[0]
                  << " --verstamp=PATH [--emulator=PROGRAM] [gtest flags]\n";
        return 2;
    }
    return RUN_ALL_TESTS();
}

} // namespace testing_tool
