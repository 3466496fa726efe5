// The console facts as verstamp.exe measures them, on a console of this suite's own. wine gives a
// program a console it can read only on a display, so this suite runs where the Explorer suite
// does (test/CMakeLists.txt).

#include "window.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The input fact: its standard input as it stands, a console's or not.
struct Input {
    std::string name;
    HANDLE (*open)();
    bool is_console;
};

void PrintTo(const Input& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<Input> inputs = {
    {"a_console",
     [] {
         ::FreeConsole();
         ::AllocConsole();
         return ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
     },
     true},
    {"a_pipe",
     [] {
         HANDLE reader = nullptr;
         HANDLE writer = nullptr;
         ::CreatePipe(&reader, &writer, nullptr, 0);
         return reader;
     },
     false},
    {"a_file",
     [] {
         return ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
     },
     false},
};

class MeasuredInput : public ::testing::TestWithParam<Input> {};

TEST_P(MeasuredInput, IsAConsoleOnlyWhereItReadsOne)
{
    const HANDLE saved = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE input = GetParam().open();
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    ASSERT_NE(::SetStdHandle(STD_INPUT_HANDLE, input), 0);
    const bool measured = verstamp::console_facts().input_is_console;
    ::SetStdHandle(STD_INPUT_HANDLE, saved);
    EXPECT_EQ(measured, GetParam().is_console);
}

INSTANTIATE_TEST_SUITE_P(Starts, MeasuredInput, ::testing::ValuesIn(inputs),
                         [](const auto& test) { return test.param.name; });

} // namespace
