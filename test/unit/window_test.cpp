#include "window.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// How the tool was started, as Windows would tell it, and whether its window must wait for a key.
struct WindowCase {
    std::string name;
    verstamp::ConsoleFacts facts;
    bool waits;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<WindowCase> window_cases = {
    // Explorer gives the tool a console of its own, read from by nothing else.
    {"map_dropped_onto_it_in_explorer", {1, true, true, false, L"explorer.exe"}, true},
    {"explorer_named_in_capitals", {1, true, true, false, L"Explorer.EXE"}, true},
    // A console that the user typed into: cmd, PowerShell or a terminal shares it.
    {"typed_in_cmd", {2, true, true, false, L"cmd.exe"}, false},
    {"typed_in_powershell", {3, true, true, false, L"powershell.exe"}, false},
    // `start verstamp.exe` and `start /wait` give it a window of its own, from a script.
    {"start_from_a_bat", {1, true, true, false, L"cmd.exe"}, false},
    {"build_tool_on_a_console_of_its_own", {1, true, true, false, L"make.exe"}, false},
    {"task_scheduler_no_console", {0, false, false, false, L"svchost.exe"}, false},
    // Each fact alone is not enough: Explorer, but the console is shared or not read from.
    {"explorer_but_console_shared", {2, true, true, false, L"explorer.exe"}, false},
    {"explorer_but_input_redirected", {1, false, true, false, L"explorer.exe"}, false},
    {"explorer_but_no_console", {0, false, false, false, L"explorer.exe"}, false},
    // Or nobody can see its window: its console has none (CREATE_NO_WINDOW), or it was started
    // hidden.
    {"explorer_but_no_window", {1, true, false, false, L"explorer.exe"}, false},
    {"explorer_but_started_hidden", {1, true, true, true, L"explorer.exe"}, false},
    // Only Explorer itself, by its whole name.
    {"parent_unknown", {1, true, true, false, L""}, false},
    {"parent_named_like_explorer", {1, true, true, false, L"myexplorer.exe"}, false},
    {"parent_explorer_without_extension", {1, true, true, false, L"explorer"}, false},
    {"parent_explorer_with_more", {1, true, true, false, L"explorer.exe.bak"}, false},
};

class Window : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Window, WaitsOnlyWhereExplorerGaveItsOwnConsole)
{
    EXPECT_EQ(verstamp::owns_its_window(GetParam().facts), GetParam().waits);
}

INSTANTIATE_TEST_SUITE_P(Starts, Window, ::testing::ValuesIn(window_cases),
                         [](const auto& test) { return test.param.name; });

} // namespace
