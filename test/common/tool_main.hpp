#pragma once

// The entry point of a suite that checks a built verstamp from outside; include it in the one file
// of the suite that would otherwise hold main():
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

inline Tool tool; // the executable under test, from --verstamp= and --emulator=

// Fills in tool from the flags and runs every test.
template <typename Char> int run_all_tests(int argc, Char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto value = [](std::basic_string_view<Char> arg) {
        return std::filesystem::path(arg.substr(arg.find('=') + 1));
    };
    for (int i = 1; i < argc; ++i) {
        const std::basic_string_view<Char> arg = argv[i];
        if (arg.starts_with(std::filesystem::path("--verstamp=").native()))
            tool.path = std::filesystem::absolute(value(arg));
        else if (arg.starts_with(std::filesystem::path("--emulator=").native())) {
            const std::u8string emulator = value(arg).u8string();
            tool.emulator.assign(emulator.begin(), emulator.end());
        }
    }
    if (tool.path.empty() && !::testing::GTEST_FLAG(list_tests)) {
        std::cerr << "usage: SUITE --verstamp=PATH [--emulator=PROGRAM] [gtest flags]\n";
        return 2;
    }
    return RUN_ALL_TESTS();
}

} // namespace testing_tool

// On Windows the suites start at wmain and take their arguments in UTF-16, so that a build folder
// named in any alphabet reaches them intact; char arguments would pass through the ANSI code page,
// which spells few.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
#else
int main(int argc, char** argv)
#endif
{
    return testing_tool::run_all_tests(argc, argv);
}
