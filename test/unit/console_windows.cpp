// The console facts as verstamp.exe measures them, on a console of this suite's own, with its
// standard input that console, a pipe or a file. wine gives a program a console it can read only
// on a display, so this suite runs where the Explorer suite does (test/CMakeLists.txt).
// On a console of its own, with a window, and started in plain sight, the suite stands where a
// drop puts the tool: only the input differs from row to row, so a fact measured from another
// (the window, say, for the input) fails a row.

#include "window.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include <windows.h>

namespace {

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
         return ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
     },
     true},
    {"a_pipe",
     [] {
         HANDLE reader = nullptr;
         HANDLE writer = nullptr;
         return ::CreatePipe(&reader, &writer, nullptr, 0) != 0 ? reader : INVALID_HANDLE_VALUE;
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
    // A console of its own: whatever the suite was started with, it then has one, with a window.
    ::FreeConsole();
    ASSERT_NE(::AllocConsole(), 0) << "no console of the suite's own";
    const HANDLE input = GetParam().open();
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    ASSERT_NE(::SetStdHandle(STD_INPUT_HANDLE, input), 0);
    const verstamp::ConsoleFacts measured = verstamp::console_facts();
    EXPECT_EQ(measured.input_is_console, GetParam().is_console) << "its input";
    EXPECT_EQ(measured.processes, 1u) << "the processes on its console";
    EXPECT_TRUE(measured.has_window) << "its console's window";
    EXPECT_FALSE(measured.started_hidden) << "its start";
}

INSTANTIATE_TEST_SUITE_P(Starts, MeasuredInput, ::testing::ValuesIn(inputs),
                         [](const auto& test) { return test.param.name; });

} // namespace
