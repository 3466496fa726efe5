// Stands in for Explorer, under its name: this suite is built as explorer.exe, and starts
// verstamp.exe as Explorer does for a map dropped onto it or a double-click, on a console of its
// own. verstamp.exe asks Windows who started it, so the real path runs here: it must show its
// message, then a line asking for a key, stay until a key comes, and end with its usual status.
// Explorer starts a program through the shell (ShellExecuteEx), which always sets
// STARTF_USESHOWWINDOW with the show state asked for: SW_SHOWNORMAL for a drop or a double-click, a
// minimized one from a shortcut set to run minimized. The suite starts it so too, through the shell
// itself, or, where a case gives the tool standard handles of its own, which the shell can't, with
// CreateProcess and the same start-up facts. The same parent starts it too in the ways that must
// never wait: where nobody can see its window, where its input or its console is not its own.
//   explorer.exe --verstamp=PATH [gtest flags]
// Closing the window can't be shown here: wine ends every program on a console that closes, at
// once and with status 0, whatever the program does about it.

#include "contract_texts.hpp"
#include "tool_main.hpp"
#include "utf8_path.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_tool::tool;

std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The console this process is attached to: its input (CONIN$) or its screen (CONOUT$).
HANDLE open_console(const wchar_t* name)
{
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
}

// The characters on a console's screen, row after row, each row as wide as the screen; a Windows
// console holds no line ends, so a line is the rest of its row.
struct Screen {
    std::wstring text;
    std::size_t width = 0;
};
Screen screen_text(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    Screen shown;
    if (::GetConsoleScreenBufferInfo(screen, &info) != 0) {
        shown.width = static_cast<std::size_t>(info.dwSize.X);
        shown.text.resize(shown.width * static_cast<std::size_t>(info.dwSize.Y));
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(screen, shown.text.data(),
                                      static_cast<DWORD>(shown.text.size()), {0, 0}, &read);
        shown.text.resize(read);
    }
    return shown;
}

// What the person at the window does, as input records on a console's input; false where they
// did not all arrive.
[[nodiscard]] bool send_input(HANDLE input, const std::vector<INPUT_RECORD>& records)
{
    DWORD written = 0;
    return ::WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()),
                                &written) != 0 &&
           written == records.size();
}

// How many input records wait unread on a console's input; MAXDWORD where it can't be told.
DWORD pending_input(HANDLE input)
{
    DWORD records = 0;
    return ::GetNumberOfConsoleInputEvents(input, &records) != 0 ? records : MAXDWORD;
}

// The input and the screen of the console this process is attached to when made, held open. Made
// for a moment's attachment to the tool's console, they stay the tool's once this suite has let
// go of it, so that the tool alone is on its console while the suite still reads and writes
// there, and reads there after the tool has ended.
class Console {
  public:
    Console() : input_(open_console(L"CONIN$")), screen_(open_console(L"CONOUT$")) {}
    ~Console()
    {
        for (const HANDLE handle : {input_, screen_})
            if (handle != INVALID_HANDLE_VALUE)
                ::CloseHandle(handle);
    }
    Console(Console&& other) noexcept
        : input_(std::exchange(other.input_, INVALID_HANDLE_VALUE)),
          screen_(std::exchange(other.screen_, INVALID_HANDLE_VALUE))
    {
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    Console& operator=(Console&& other) noexcept
    {
        std::swap(input_, other.input_);
        std::swap(screen_, other.screen_);
        return *this;
    }
    bool open() const
    {
        return input_ != INVALID_HANDLE_VALUE && screen_ != INVALID_HANDLE_VALUE;
    }
    Screen screen() const
    {
        return screen_text(screen_);
    }
    [[nodiscard]] bool send(const std::vector<INPUT_RECORD>& records) const
    {
        return send_input(input_, records);
    }
    DWORD pending() const
    {
        return pending_input(input_);
    }

  private:
    HANDLE input_;
    HANDLE screen_;
};

// A Ctrl+C that this suite sends reaches it too, in a thread of its own and at a time of its own,
// as late as after the tool has ended: handled here for as long as the suite runs, so that it lives
// on. A handler, unlike ignoring Ctrl+C, is not handed down to the tools it starts after.
BOOL WINAPI let_ctrl_c_go(DWORD)
{
    return TRUE;
}

// A key of the keyboard, as the console reports it: the key, the character it types (none for
// a modifier, a lock or a function key), and the modifier it holds down while down.
struct Key {
    WORD code;
    wchar_t typed;
    DWORD holds;
};
constexpr Key space{VK_SPACE, L' ', 0};

INPUT_RECORD key_event(const Key& which, bool down)
{
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = which.code;
    key.Event.KeyEvent.uChar.UnicodeChar = which.typed;
    key.Event.KeyEvent.dwControlKeyState = down ? which.holds : 0;
    return key;
}

INPUT_RECORD space_bar(bool down)
{
    return key_event(space, down);
}

// A click into the window to read it: the window takes the focus, and the mouse is pressed and
// let go.
std::vector<INPUT_RECORD> click_into_the_window()
{
    std::vector<INPUT_RECORD> records(3);
    records[0].EventType = FOCUS_EVENT;
    records[0].Event.FocusEvent.bSetFocus = TRUE;
    records[1].EventType = MOUSE_EVENT;
    records[1].Event.MouseEvent.dwMousePosition = {3, 3};
    records[1].Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
    records[2] = records[1];
    records[2].Event.MouseEvent.dwButtonState = 0;
    return records;
}

// The file a case drops, in a folder of its own, named with a blank and Cyrillic letters, as a
// user's may be.
class MapFolder : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("verstamp-explorer-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(fs::create_directory(dir_));
        map_ = dir_ / L"dropped \u043a\u0430\u0440\u0442\u0430.bsp";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    void make_map() const
    {
        std::ofstream(map_, std::ios::binary) << std::string("VSMP\x2e\0\0\0map data", 16);
    }
    bool stamped() const
    {
        const std::string bytes = read_all(map_);
        return bytes.size() > 4 && bytes[4] == '\x2f';
    }
    // Explorer's command line: the tool's path and the dropped file's, each quoted.
    std::wstring command_line(bool drop_a_map) const
    {
        std::wstring line = L"\"" + tool.path.wstring() + L"\"";
        if (drop_a_map)
            line += L" \"" + map_.wstring() + L"\"";
        return line;
    }
    fs::path dir_;
    fs::path map_;
};

// A pipe that the tool writes a standard stream into, read here to its end.
class Pipe {
  public:
    // size: how much the pipe holds before a write waits for this end to read.
    explicit Pipe(DWORD size = 0)
    {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        ::CreatePipe(&read_, &write_, &inherited, size);
        ::SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe()
    {
        close_writer();
        if (reader_.joinable())
            reader_.join();
        ::CloseHandle(read_);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    HANDLE writer() const
    {
        return write_;
    }
    // Once the tool has it: only the tool's copy then keeps the pipe open.
    void close_writer()
    {
        if (write_ != nullptr)
            ::CloseHandle(write_);
        write_ = nullptr;
    }
    // How many bytes are in the pipe, to be read.
    std::size_t waiting() const
    {
        DWORD bytes = 0;
        ::PeekNamedPipe(read_, nullptr, 0, nullptr, &bytes, nullptr);
        return bytes;
    }
    // What is in the pipe now, left there to be read.
    std::string peek() const
    {
        std::string bytes(waiting(), '\0');
        DWORD read = 0;
        ::PeekNamedPipe(read_, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr,
                        nullptr);
        bytes.resize(read);
        return bytes;
    }
    void start_reading()
    {
        reader_ = std::thread([this] {
            char chunk[256];
            DWORD read = 0;
            while (::ReadFile(read_, chunk, sizeof chunk, &read, nullptr) != 0)
                text_.append(chunk, read);
        });
    }
    // Everything written into it, once the tool has ended.
    std::string text()
    {
        close_writer();
        if (reader_.joinable())
            reader_.join();
        return text_;
    }

  private:
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
    std::thread reader_;
    std::string text_;
};

// The tool, started by this process with the creation flags and start-up facts given.
class Started {
  public:
    Started(std::wstring line, const fs::path& dir, DWORD flags, STARTUPINFOW startup)
    {
        startup.cb = sizeof startup;
        const BOOL inherit = (startup.dwFlags & STARTF_USESTDHANDLES) != 0 ? TRUE : FALSE;
        started_ = ::CreateProcessW(tool.path.c_str(), line.data(), nullptr, nullptr, inherit,
                                    flags, nullptr, dir.c_str(), &startup, &process_) != 0;
        if (started_)
            ::CloseHandle(process_.hThread);
    }
    // Through the shell, with the arguments and the show state given, as Explorer starts it.
    Started(const std::wstring& arguments, const fs::path& dir, int show)
    {
        SHELLEXECUTEINFOW shell{};
        shell.cbSize = sizeof shell;
        shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        shell.lpFile = tool.path.c_str();
        shell.lpParameters = arguments.c_str();
        shell.lpDirectory = dir.c_str();
        shell.nShow = show;
        started_ = ::ShellExecuteExW(&shell) != 0 && shell.hProcess != nullptr;
        process_.hProcess = shell.hProcess;
        process_.dwProcessId = started_ ? ::GetProcessId(shell.hProcess) : 0;
    }
    ~Started()
    {
        if (!started_)
            return;
        if (!ended_within(0ms))
            ::TerminateProcess(process_.hProcess, 1);
        ::CloseHandle(process_.hProcess);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    bool started() const
    {
        return started_;
    }
    DWORD id() const
    {
        return process_.dwProcessId;
    }
    bool ended_within(std::chrono::milliseconds time) const
    {
        return ::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(time.count())) ==
               WAIT_OBJECT_0;
    }
    int status() const
    {
        DWORD code = 0;
        ::GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }
    // For a failure's message: whether it still runs, or how it ended.
    std::string state() const
    {
        return ended_within(0ms) ? "; it ended with status " + std::to_string(status())
                                 : "; it is still running";
    }

  private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

// The console of the tool, held from outside: attached to for as long as it takes to open it, at
// a moment when the tool is held at its message. wine refused such an attachment once, on the
// first row of a session: it is asked again for as long as the tool is still held. Where it can't
// be held, WHY says what failed, with Windows' error.
std::optional<Console> hold_console_of(const Started& process, std::string& why)
{
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (::AttachConsole(process.id()) == 0) {
        why = "AttachConsole failed with error " + std::to_string(::GetLastError());
        if (std::chrono::steady_clock::now() > give_up || process.ended_within(10ms))
            return std::nullopt;
    }
    std::optional<Console> console(std::in_place);
    const DWORD error = ::GetLastError();
    ::FreeConsole();
    if (!console->open()) {
        why = "CONIN$ or CONOUT$ failed to open with error " + std::to_string(error);
        return std::nullopt;
    }
    return console;
}

const std::wstring prompt = L"Press any key to close this window.";

// Attaches this process to the tool's console once the prompt is on it, and gives the screen; or
// gives what it last saw, attached to nothing, when the prompt never comes.
Screen attach_at_the_prompt(const Started& process)
{
    Screen shown;
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < give_up && !process.ended_within(100ms)) {
        if (::AttachConsole(process.id()) != 0) {
            shown = Console().screen();
            if (shown.text.find(prompt) != std::wstring::npos)
                return shown;
            ::FreeConsole();
        }
    }
    return shown;
}

// The screen as a console shows LINES and then the prompt: each line on rows of its own, a long one
// wrapping onto the next, then an empty row, and the prompt at the start of the row after.
std::wstring screen_of(std::vector<std::wstring> lines, std::size_t width)
{
    std::wstring rows;
    lines.emplace_back();
    for (const std::wstring& line : lines) {
        const std::size_t taken = std::max<std::size_t>(1, (line.size() + width - 1) / width);
        rows += line + std::wstring(taken * width - line.size(), L' ');
    }
    return rows + prompt;
}

// The lines of a message's writes, as a console shows them. The texts are ASCII, so widening them
// char by char is exact.
std::vector<std::wstring> lines_of(const contract::Writes& writes)
{
    const std::string text = contract::joined(writes);
    std::vector<std::wstring> lines;
    for (std::size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(start),
                           text.begin() + static_cast<std::ptrdiff_t>(end));
    return lines;
}

// TEXT with the dropped map's path where it says %MAP%.
template <typename String> String with_map(String text, const String& map)
{
    const std::string_view token = "%MAP%";
    if (const auto at = text.find(String(token.begin(), token.end())); at != String::npos)
        text.replace(at, token.size(), map);
    return text;
}

const std::vector<std::wstring> upgraded_shown = lines_of(contract::upgraded);
const std::vector<std::wstring> cant_open_shown = {L"Can't open %MAP%"};
const std::vector<std::wstring> usage_shown = lines_of(contract::usage);
const std::string upgraded = contract::native(contract::joined(contract::upgraded));

// How the parent starts the tool: through the shell, or with CreateProcess where the case gives
// the tool standard handles of its own. Either way with STARTF_USESHOWWINDOW and a show state.
enum class Through { the_shell, create_process };
// How the person at the window ends the wait.
enum class Then { press_a_key, ctrl_c };
// Where the tool's output goes: its console, or a pipe for the stream named, with its input still
// the console. A stream in a pipe that holds one byte holds the tool at its message until it is
// read.
enum class Output { console, stdout_pipe, stdout_pipe_that_waits, stderr_pipe_that_waits };

struct DropCase {
    std::string name;
    Through through;
    WORD show;       // SW_SHOWNORMAL for a drop or a double-click
    bool drop_a_map; // false: a double-click, with no argument
    bool map_exists; // the dropped file is there
    Output output;
    // A key pressed while the tool is still at its message, before it asks for one.
    bool key_before_the_prompt;
    std::vector<std::wstring> shown; // the message's lines on the screen, %MAP% the map's path
    std::string piped;               // in the pipe, byte for byte, %MAP% the map's path
    Then then;
    int status;
    // Keys pressed and let go one by one at the prompt, none of which may end the wait, and then
    // the key that answers it.
    std::vector<Key> alone = {};
    Key answer = space;
};

void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << c.name;
}

const DropCase drop_cases[] = {
    {"map_dropped_onto_it", Through::the_shell, SW_SHOWNORMAL, true, true, Output::console, false,
     upgraded_shown, "", Then::press_a_key, 0},
    {"missing_map_dropped_onto_it", Through::the_shell, SW_SHOWNORMAL, true, false, Output::console,
     false, cant_open_shown, "", Then::press_a_key, -1},
    {"double_click_shows_the_usage", Through::the_shell, SW_SHOWNORMAL, false, false,
     Output::console, false, usage_shown, "", Then::press_a_key, -1},
    // A shortcut set to run minimized: the window is on the taskbar, and waits there; or maximized.
    {"dropped_onto_a_shortcut_that_runs_minimized", Through::the_shell, SW_SHOWMINNOACTIVE, true,
     true, Output::console, false, upgraded_shown, "", Then::press_a_key, 0},
    {"dropped_onto_a_shortcut_that_runs_maximized", Through::the_shell, SW_SHOWMAXIMIZED, true,
     true, Output::console, false, upgraded_shown, "", Then::press_a_key, 0},
    // Ctrl+C ends the wait as a key would: with the run's own status.
    {"ctrl_c_after_a_dropped_map", Through::the_shell, SW_SHOWNORMAL, true, true, Output::console,
     false, upgraded_shown, "", Then::ctrl_c, 0},
    {"ctrl_c_after_a_missing_map", Through::the_shell, SW_SHOWNORMAL, true, false, Output::console,
     false, cant_open_shown, "", Then::ctrl_c, -1},
    // The prompt is for the eyes only: a stream in a file or a pipe gets the message alone.
    {"output_to_a_pipe_prompts_on_the_screen",
     Through::create_process,
     SW_SHOWNORMAL,
     true,
     true,
     Output::stdout_pipe,
     false,
     {},
     upgraded,
     Then::press_a_key,
     0},
    // Only a key pressed once the prompt is there closes the window, whichever stream holds the
    // message.
    {"key_pressed_before_the_prompt_is_let_go_after_success",
     Through::create_process,
     SW_SHOWNORMAL,
     true,
     true,
     Output::stdout_pipe_that_waits,
     true,
     {},
     upgraded,
     Then::press_a_key,
     0},
    {"key_pressed_before_the_prompt_is_let_go",
     Through::create_process,
     SW_SHOWNORMAL,
     true,
     false,
     Output::stderr_pipe_that_waits,
     true,
     {},
     "Can't open %MAP%\r\n",
     Then::press_a_key,
     -1},
};

// A drop answered at the prompt after KEYS alone, or with ANSWER.
DropCase key_case(std::string name, std::vector<Key> keys, Key answer = space)
{
    return {std::move(name), Through::the_shell, SW_SHOWNORMAL, true, true, Output::console, false,
            upgraded_shown, "", Then::press_a_key, 0, std::move(keys), answer};
}

// A key that a person presses to answer ends the wait; one only held down with another, or one
// that switches a lock, does not: Alt to switch to another window, Win+Shift+S to take a picture
// of the message.
const DropCase key_cases[] = {
    key_case("ends_at_enter", {}, {VK_RETURN, L'\r', 0}),
    key_case("ends_at_escape", {}, {VK_ESCAPE, L'\x1b', 0}),
    key_case("ends_at_a_letter", {}, {'Y', L'y', 0}),
    key_case("ends_at_a_function_key", {}, {VK_F1, 0, 0}),
    key_case("shift_alone_does_not_end_it", {{VK_SHIFT, 0, SHIFT_PRESSED}}),
    key_case("ctrl_alone_does_not_end_it", {{VK_CONTROL, 0, LEFT_CTRL_PRESSED}}),
    key_case("alt_alone_does_not_end_it", {{VK_MENU, 0, LEFT_ALT_PRESSED}}),
    key_case("windows_key_alone_does_not_end_it", {{VK_LWIN, 0, 0}}),
    key_case("caps_lock_alone_does_not_end_it", {{VK_CAPITAL, 0, CAPSLOCK_ON}}),
};

class DroppedOntoIt : public MapFolder, public ::testing::WithParamInterface<DropCase> {
  protected:
    // From the prompt on, with the tool's console held by this suite, which lets it go once it
    // has read what the tool left there.
    void check_the_rest(const DropCase& c, const Started& process, Pipe& pipe, const Screen& shown,
                        std::optional<Console>& console);
};

TEST_P(DroppedOntoIt, WaitsForAKeyThenEndsWithItsStatus)
{
    const DropCase& c = GetParam();
    // This suite's own console is let go, so that it can attach to the tool's.
    ::FreeConsole();

    if (c.key_before_the_prompt) {
        // The tool writes its message at once, into a pipe that holds one byte: once a byte is
        // there, the tool is at its message and held there, before it decides whether to wait.
        // This suite takes hold of the tool's console then, for that moment alone on it, presses
        // a key there, and lets the tool go on by reading the rest. It watches for the prompt on
        // the console it holds, from outside, so that the tool is alone on it when it decides.
        if (c.map_exists)
            make_map();
        Pipe pipe(1);
        STARTUPINFOW startup{};
        startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
        startup.wShowWindow = c.show;
        // wine gives a standard handle left null the new console's, as a drop has it.
        (c.output == Output::stderr_pipe_that_waits ? startup.hStdError : startup.hStdOutput) =
            pipe.writer();
        const Started process(command_line(c.drop_a_map), dir_, CREATE_NEW_CONSOLE, startup);
        ASSERT_TRUE(process.started());
        pipe.close_writer();
        const auto give_up = std::chrono::steady_clock::now() + 60s;
        while (pipe.waiting() == 0)
            ASSERT_TRUE(std::chrono::steady_clock::now() < give_up && !process.ended_within(10ms))
                << "the tool never wrote its message" << process.state();
        std::string why;
        std::optional<Console> console = hold_console_of(process, why);
        ASSERT_TRUE(console) << "no console of the tool's to press a key on: " << why
                             << process.state();
        ASSERT_EQ(console->screen().text.find(prompt), std::wstring::npos)
            << "the pipe did not hold the tool at its message: the prompt is there already";
        ASSERT_TRUE(console->send({space_bar(true), space_bar(false)}))
            << "the key pressed before the prompt never reached the tool's console";
        pipe.start_reading();
        // The screen is read once more after the tool has ended: it may have shown the prompt
        // just before.
        Screen shown = console->screen();
        while (shown.text.find(prompt) == std::wstring::npos) {
            const bool ended = process.ended_within(10ms);
            shown = console->screen();
            if (shown.text.find(prompt) != std::wstring::npos)
                break;
            ASSERT_TRUE(std::chrono::steady_clock::now() < give_up && !ended)
                << "no line asks for a key" << process.state();
        }
        check_the_rest(c, process, pipe, shown, console);
        return;
    }

    // Through the shell, or with a pipe that takes the whole message, the tool can't be held
    // before it decides whether to wait, and only a process on its console can read it, which the
    // tool would count. Nobody but the tool may be
    // on its console while it decides, as under Explorer: this suite attaches only after a pause
    // in which a tool that does not wait has ended. Where it attached before the prompt came, and
    // the tool then ended without asking, the tool may have counted this suite on its console:
    // the drop is made again, after a pause twice as long.
    for (auto pause = 3s;; pause *= 2) {
        if (c.map_exists)
            make_map();
        Pipe pipe;
        std::optional<Started> started;
        if (c.through == Through::the_shell) {
            started.emplace(c.drop_a_map ? L"\"" + map_.wstring() + L"\"" : L"", dir_, c.show);
        } else {
            STARTUPINFOW startup{};
            startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
            startup.wShowWindow = c.show;
            startup.hStdOutput = pipe.writer();
            started.emplace(command_line(c.drop_a_map), dir_, CREATE_NEW_CONSOLE, startup);
        }
        const Started& process = *started;
        ASSERT_TRUE(process.started());
        pipe.close_writer();

        ASSERT_FALSE(process.ended_within(pause))
            << "it ended without waiting for a key" << process.state();
        const Screen shown = attach_at_the_prompt(process);
        if (shown.text.find(prompt) == std::wstring::npos && !shown.text.empty() &&
            process.ended_within(0ms) && pause < 24s)
            continue;
        ASSERT_NE(shown.text.find(prompt), std::wstring::npos)
            << "no line asks for a key" << process.state();
        std::optional<Console> console(std::in_place);
        ASSERT_TRUE(console->open()) << "the tool's console can't be opened";
        check_the_rest(c, process, pipe, shown, console);
        return;
    }
}

void DroppedOntoIt::check_the_rest(const DropCase& c, const Started& process, Pipe& pipe,
                                   const Screen& shown, std::optional<Console>& console)
{
    std::vector<std::wstring> lines = c.shown;
    for (std::wstring& line : lines)
        line = with_map(line, map_.wstring());
    const std::wstring screen = screen_of(lines, shown.width);
    EXPECT_EQ(shown.text.substr(0, screen.size()), screen)
        << "the screen is not the message, an empty line and the prompt";
    // A message in a pipe is there whole while the prompt is up, before any key.
    if (c.output == Output::stdout_pipe) {
        EXPECT_EQ(pipe.peek(), with_map(c.piped, utf8(map_)))
            << "the pipe does not hold the message while the tool waits";
        pipe.start_reading();
    }

    // A key let go comes first. Once it is gone, read or cleared away as the tool asked, the tool
    // reads whatever comes next.
    ASSERT_TRUE(console->send({space_bar(false)})) << "a key's release never reached its console";
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (console->pending() != 0)
        ASSERT_TRUE(std::chrono::steady_clock::now() < give_up && !process.ended_within(10ms))
            << "it ended, or stopped reading, before a key let go at the prompt: it took a key "
               "from before the prompt, or never read its input"
            << process.state();

    if (c.then == Then::ctrl_c) {
        // Ctrl+C reaches every process on the console, this suite too, which handles it then.
        ::SetConsoleCtrlHandler(let_ctrl_c_go, TRUE);
        ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    } else {
        // Reading the window, clicking into it, a key let go that was pressed before, the case's
        // keys alone, then its answer: only the last ends the wait, so nothing is left unread
        // when the tool has ended.
        std::vector<INPUT_RECORD> records = click_into_the_window();
        records.push_back(space_bar(false));
        for (const Key& key : c.alone) {
            records.push_back(key_event(key, true));
            records.push_back(key_event(key, false));
        }
        records.push_back(key_event(c.answer, true));
        ASSERT_TRUE(console->send(records)) << "the keys never reached its console";
    }
    const bool ended = process.ended_within(60s);
    const DWORD unread = console->pending();
    console.reset();
    ::FreeConsole();
    ASSERT_TRUE(ended) << (c.then == Then::ctrl_c ? "Ctrl+C" : "a key") << " did not end it";
    EXPECT_EQ(unread, 0u)
        << "it ended before its key: at a click, the focus, a key's release or a key alone";
    EXPECT_EQ(process.status(), c.status);
    if (c.through == Through::create_process) {
        EXPECT_EQ(pipe.text(), with_map(c.piped, utf8(map_)));
    }
    EXPECT_EQ(stamped(), c.map_exists);
}

INSTANTIATE_TEST_SUITE_P(Explorer, DroppedOntoIt, ::testing::ValuesIn(drop_cases),
                         [](const auto& test) { return test.param.name; });
INSTANTIATE_TEST_SUITE_P(Keys, DroppedOntoIt, ::testing::ValuesIn(key_cases),
                         [](const auto& test) { return test.param.name; });

// The ways a parent named explorer.exe may start the tool in which it must end at once: nobody
// can see its window, or its input or its console is not its own.
enum class Start {
    no_window,
    hidden,
    hidden_by_the_shell,
    pipes_for_all_three,
    sharing_explorers_console
};

struct UnseenCase {
    std::string name;
    Start start;
    bool map_exists;
    int status;
};

void PrintTo(const UnseenCase& c, std::ostream* os)
{
    *os << c.name;
}

const UnseenCase unseen_cases[] = {
    {"no_window_stamps_and_ends", Start::no_window, true, 0},
    {"no_window_missing_map_ends", Start::no_window, false, -1},
    {"started_hidden_stamps_and_ends", Start::hidden, true, 0},
    {"started_hidden_missing_map_ends", Start::hidden, false, -1},
    // A launcher or a script that starts it hidden through the shell, with no pipes. (A shortcut
    // can't: it runs a program normal, maximized or minimized.)
    {"hidden_by_the_shell_stamps_and_ends", Start::hidden_by_the_shell, true, 0},
    {"hidden_by_the_shell_missing_map_ends", Start::hidden_by_the_shell, false, -1},
    {"pipes_for_all_three_streams", Start::pipes_for_all_three, true, 0},
    {"sharing_explorers_console", Start::sharing_explorers_console, false, -1},
};

class StartedByExplorer : public MapFolder, public ::testing::WithParamInterface<UnseenCase> {};

TEST_P(StartedByExplorer, NeverWaitsWhereNoKeyCanCome)
{
    const UnseenCase& c = GetParam();
    if (c.map_exists)
        make_map();
    const std::string message = c.map_exists ? upgraded : "Can't open " + utf8(map_) + "\r\n";

    ::FreeConsole();
    // Its output in pipes that hold one byte, read here, so that the tool is held at its message
    // before it decides whether to wait.
    Pipe out(1);
    Pipe err(1);
    Pipe& message_pipe = c.map_exists ? out : err;
    HANDLE input = nullptr;
    HANDLE input_writer = nullptr;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    STARTUPINFOW startup{};
    DWORD flags = CREATE_NEW_CONSOLE;
    if (c.start != Start::sharing_explorers_console) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out.writer();
        startup.hStdError = err.writer();
    }
    switch (c.start) {
    case Start::no_window:
        // Its input left null: wine gives it its console's, as a start that redirects nothing has.
        flags = CREATE_NO_WINDOW;
        break;
    case Start::hidden:
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        break;
    case Start::pipes_for_all_three:
        // A pipe that nothing is ever written into.
        ASSERT_NE(::CreatePipe(&input, &input_writer, &inherited, 0), 0);
        startup.hStdInput = input;
        break;
    case Start::hidden_by_the_shell:
        break;
    case Start::sharing_explorers_console:
        // This suite's own console, which the tool shares, its standard streams included.
        ASSERT_NE(::AllocConsole(), 0);
        flags = 0;
        break;
    }
    std::optional<Started> started;
    if (c.start == Start::hidden_by_the_shell)
        started.emplace(L"\"" + map_.wstring() + L"\"", dir_, SW_HIDE);
    else
        started.emplace(command_line(true), dir_, flags, startup);
    const Started& process = *started;
    for (const HANDLE handle : {input, input_writer})
        if (handle != nullptr)
            ::CloseHandle(handle);
    ASSERT_TRUE(process.started());
    out.close_writer();
    err.close_writer();

    // The console the tool really has, held by this suite: its own, taken hold of while the tool
    // is at its message, or the one it shares with this suite. A key is pressed and let go there,
    // which a tool that asked for a key would take or clear, whatever console it read; and a
    // prompt would show there. The shell's start gives no pipes to hold the tool at its message:
    // it is seen only to end.
    std::optional<Console> console;
    if (c.start == Start::sharing_explorers_console) {
        console.emplace();
    } else if (c.start != Start::hidden_by_the_shell) {
        const auto give_up = std::chrono::steady_clock::now() + 60s;
        while (message_pipe.waiting() == 0)
            ASSERT_TRUE(std::chrono::steady_clock::now() < give_up && !process.ended_within(10ms))
                << "the tool never wrote its message" << process.state();
        std::string why;
        console = hold_console_of(process, why);
        ASSERT_TRUE(console) << "no console of the tool's to hold: " << why << process.state();
    }
    if (console) {
        ASSERT_TRUE(console->send({space_bar(true), space_bar(false)}))
            << "the key never reached the tool's console";
    }
    err.start_reading();
    out.start_reading();

    const bool ended = process.ended_within(60s);
    const bool held = console.has_value();
    const std::wstring shown = held ? console->screen().text : std::wstring();
    const DWORD unread = held ? console->pending() : 0;
    // Let go of the tool's console: held, it lives on after the tool, and under wine so does its
    // host, with copies of the tool's standard handles that keep the pipes from ending.
    console.reset();
    ::FreeConsole();
    ASSERT_TRUE(ended) << "it waits where no key can come";
    EXPECT_EQ(process.status(), c.status);
    EXPECT_EQ(stamped(), c.map_exists);
    if (held) {
        EXPECT_EQ(unread, 2u) << "it read or cleared its console's input: it waited for a key";
        EXPECT_EQ(shown.find(prompt), std::wstring::npos) << "it asked for a key";
    }
    if (c.start == Start::sharing_explorers_console) {
        EXPECT_NE(shown.find(L"Can't open " + map_.wstring()), std::wstring::npos) << "no message";
    } else if (c.start != Start::hidden_by_the_shell) {
        EXPECT_EQ(message_pipe.text(), message);
        EXPECT_EQ((c.map_exists ? err : out).text(), "") << "a message on the wrong stream";
    }
}

INSTANTIATE_TEST_SUITE_P(Explorer, StartedByExplorer, ::testing::ValuesIn(unseen_cases),
                         [](const auto& test) { return test.param.name; });

} // namespace
