// Stands in for Explorer, under its name: this suite is built as explorer.exe, and starts
// verstamp.exe as Explorer does for a map dropped onto it or a double-click, on a console of its
// own. verstamp.exe asks Windows who started it, so the real path runs here: it must show its
// message, then a line asking for a key, stay until a key comes, and end with its usual status.
//   explorer.exe --verstamp=PATH [gtest flags]

#include "tool_main.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_tool::tool;

std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The characters on the console's screen, row after row; a Windows console holds no line ends,
// so each message's line breaks are not in it.
std::wstring screen_text()
{
    const HANDLE screen =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return {};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring text;
    if (::GetConsoleScreenBufferInfo(screen, &info) != 0) {
        text.resize(static_cast<std::size_t>(info.dwSize.X) *
                    static_cast<std::size_t>(info.dwSize.Y));
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(text.size()), {0, 0},
                                      &read);
        text.resize(read);
    }
    ::CloseHandle(screen);
    return text;
}

// A key pressed on the console this process is attached to.
void press_a_key()
{
    const HANDLE input =
        ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return;
    INPUT_RECORD keys[2]{};
    for (INPUT_RECORD& key : keys) {
        key.EventType = KEY_EVENT;
        key.Event.KeyEvent.wRepeatCount = 1;
        key.Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
        key.Event.KeyEvent.uChar.UnicodeChar = L' ';
    }
    keys[0].Event.KeyEvent.bKeyDown = TRUE;
    DWORD written = 0;
    ::WriteConsoleInputW(input, keys, 2, &written);
    ::CloseHandle(input);
}

// What the person at the window does once the prompt is on the screen.
enum class Then { press_a_key, close_the_window };

struct DropCase {
    std::string name;
    bool drop_a_map;    // false: a double-click, with no argument
    bool map_exists;    // the dropped file is there
    std::wstring shown; // the tool's message as the console shows it, rows run together
    Then then;
    std::optional<int> status; // none where wine can't show it
    bool stamped;
};

void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::wstring upgraded = L"BSP upgraded to version 47!";
const std::wstring prompt = L"Press any key to close this window.";

const DropCase drop_cases[] = {
    {"map_dropped_onto_it", true, true, upgraded, Then::press_a_key, 0, true},
    {"missing_map_dropped_onto_it", true, false, L"Can't open ", Then::press_a_key, -1, false},
    {"double_click_shows_the_usage", false, false, L"Use this tool as the last compilation tool!",
     Then::press_a_key, -1, false},
    // Windows tells the tool that its window closes, and the tool ends with its status then too;
    // wine ends every program on a console that closes, at once and with 0, so only the end shows.
    {"closing_the_window_ends_it", true, false, L"Can't open ", Then::close_the_window,
     std::nullopt, false},
};

class DroppedOntoIt : public ::testing::TestWithParam<DropCase> {
  protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("verstamp-explorer-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(fs::create_directory(dir_));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST_P(DroppedOntoIt, WaitsForAKeyThenEndsWithItsStatus)
{
    const DropCase& c = GetParam();
    const fs::path map = dir_ / L"dropped map.bsp";
    if (c.map_exists)
        std::ofstream(map, std::ios::binary) << std::string("VSMP\x2e\0\0\0map data", 16);
    // Explorer quotes the path of the file dropped, blanks and all.
    std::wstring line = L"\"" + tool.path.wstring() + L"\"";
    if (c.drop_a_map)
        line += L" \"" + map.wstring() + L"\"";

    // This suite's own console is let go, so that it can attach to the tool's.
    ::FreeConsole();
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_NE(::CreateProcessW(tool.path.c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_NEW_CONSOLE, nullptr, dir_.c_str(), &startup, &process),
              0);
    ::CloseHandle(process.hThread);

    // Nobody but the tool is on its console while it decides whether to wait, as under Explorer:
    // this suite attaches only after a pause in which a tool that does not wait has ended.
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 3000), WAIT_TIMEOUT)
        << "it ended without waiting for a key";
    std::wstring shown;
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (shown.find(prompt) == std::wstring::npos && std::chrono::steady_clock::now() < give_up &&
           ::WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
        if (::AttachConsole(process.dwProcessId) != 0) {
            shown = screen_text();
            if (shown.find(prompt) == std::wstring::npos)
                ::FreeConsole();
        }
    }
    const auto message_at = shown.find(c.shown);
    const auto prompt_at = shown.find(prompt);
    EXPECT_NE(message_at, std::wstring::npos) << "its message is not on the screen";
    EXPECT_NE(prompt_at, std::wstring::npos) << "no line asks for a key";
    EXPECT_LT(message_at, prompt_at) << "the prompt comes before the message";

    if (c.then == Then::close_the_window) {
        // The window's close box: this suite lets go of the console first, or it would be closed
        // along with it.
        const HWND window = ::GetConsoleWindow();
        ::FreeConsole();
        EXPECT_NE(window, nullptr) << "the console has no window to close";
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        ::WaitForSingleObject(process.hProcess, 30000);
    } else {
        // Pressed until it ends: a key that arrives before it starts to listen is cleared.
        for (int tries = 0; tries < 100; ++tries) {
            press_a_key();
            if (::WaitForSingleObject(process.hProcess, 300) == WAIT_OBJECT_0)
                break;
        }
        ::FreeConsole();
    }
    const bool ended = ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
    if (!ended)
        ::TerminateProcess(process.hProcess, 1);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ASSERT_TRUE(ended) << "it did not end";
    if (c.status) {
        EXPECT_EQ(static_cast<int>(code), *c.status);
    }
    if (c.stamped) {
        EXPECT_EQ(read_all(map).substr(4, 1), "\x2f");
    }
}

INSTANTIATE_TEST_SUITE_P(Explorer, DroppedOntoIt, ::testing::ValuesIn(drop_cases),
                         [](const auto& test) { return test.param.name; });

} // namespace
