#include "window.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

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

// Every row that must not wait differs from a drop in one fact alone, so that each fact is seen
// to rule the wait out by itself.
const std::vector<WindowCase> window_cases = {
    // Explorer gives the tool a console of its own, read from by nothing else.
    {"map_dropped_onto_it_in_explorer", {1, true, true, false, L"explorer.exe"}, true},
    {"explorer_named_in_capitals", {1, true, true, false, L"Explorer.EXE"}, true},
    // Its console is shared: typed in cmd, cmd is on it too; in PowerShell in a terminal, two more.
    {"console_shared_as_typed_in_cmd", {2, true, true, false, L"explorer.exe"}, false},
    {"console_shared_as_typed_in_powershell", {3, true, true, false, L"explorer.exe"}, false},
    // No console at all, where none of the rest was asked.
    {"no_console", {0, true, true, false, L"explorer.exe"}, false},
    // Its input is not that console's: a file or a pipe.
    {"input_redirected", {1, false, true, false, L"explorer.exe"}, false},
    // Or nobody can see its window: its console has none (CREATE_NO_WINDOW), or it was started
    // hidden.
    {"no_window", {1, true, false, false, L"explorer.exe"}, false},
    {"started_hidden", {1, true, true, true, L"explorer.exe"}, false},
    // A console of its own, but from another parent: `start verstamp.exe` and `start /wait` in a
    // script, a build tool, PowerShell's Start-Process, and the Task Scheduler, whose tasks
    // Windows starts from svchost.exe.
    {"start_from_a_bat", {1, true, true, false, L"cmd.exe"}, false},
    {"build_tool_on_a_console_of_its_own", {1, true, true, false, L"make.exe"}, false},
    {"start_process_in_powershell", {1, true, true, false, L"powershell.exe"}, false},
    {"task_scheduler", {1, true, true, false, L"svchost.exe"}, false},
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

#ifdef _WIN32
// A key at the prompt, pressed or let go, and whether it ends the wait.
struct KeyCase {
    std::string name;
    bool down;
    unsigned short key;
    bool answers;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<KeyCase> key_cases = {
    {"space", true, VK_SPACE, true},
    {"enter", true, VK_RETURN, true},
    {"escape", true, VK_ESCAPE, true},
    {"letter_y", true, 'Y', true},
    {"digit_1", true, '1', true},
    {"f1", true, VK_F1, true},
    {"arrow_down", true, VK_DOWN, true},
    // Let go, any key: it was pressed before, perhaps before the prompt came.
    {"space_let_go", false, VK_SPACE, false},
    {"enter_let_go", false, VK_RETURN, false},
    // Held for another key, or switching a lock: pressed alone, none answers.
    {"shift", true, VK_SHIFT, false},
    {"left_shift", true, VK_LSHIFT, false},
    {"right_shift", true, VK_RSHIFT, false},
    {"ctrl", true, VK_CONTROL, false},
    {"left_ctrl", true, VK_LCONTROL, false},
    {"right_ctrl", true, VK_RCONTROL, false},
    {"alt", true, VK_MENU, false},
    {"left_alt", true, VK_LMENU, false},
    {"right_alt", true, VK_RMENU, false},
    {"left_windows_key", true, VK_LWIN, false},
    {"right_windows_key", true, VK_RWIN, false},
    {"caps_lock", true, VK_CAPITAL, false},
    {"num_lock", true, VK_NUMLOCK, false},
    {"scroll_lock", true, VK_SCROLL, false},
};

class PromptKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PromptKey, AnswersOnlyWhenPressedAndNoModifier)
{
    EXPECT_EQ(verstamp::answers_the_prompt(GetParam().down, GetParam().key), GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(Keys, PromptKey, ::testing::ValuesIn(key_cases),
                         [](const auto& test) { return test.param.name; });
#endif

} // namespace
