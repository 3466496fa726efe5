#include "window.hpp"

#include "messages.hpp"

#include <algorithm>
#include <string>

#ifdef _WIN32
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>
#endif

namespace verstamp {

bool owns_its_window(const ConsoleFacts& facts)
{
    // Windows names files without regard to case: Explorer's process may be "Explorer.EXE". The
    // name sought is lower-case ASCII, so folding ASCII capitals is all it takes.
    constexpr std::wstring_view explorer = L"explorer.exe";
    const auto folds_to = [](wchar_t letter, wchar_t lower) {
        return (letter >= L'A' && letter <= L'Z' ? letter - L'A' + L'a' : letter) == lower;
    };
    const bool from_explorer = std::ranges::equal(facts.parent, explorer, folds_to);
    return facts.processes == 1 && facts.input_is_console && facts.has_window &&
           !facts.started_hidden && from_explorer;
}

#ifdef _WIN32

namespace {

// The file name of the program that started this process, or nothing where it can't be told.
std::wstring parent_name()
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return {};
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    const auto find = [&](DWORD id) {
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more != 0;
             more = ::Process32NextW(snapshot, &entry))
            if (entry.th32ProcessID == id)
                return true;
        return false;
    };
    std::wstring name;
    if (find(::GetCurrentProcessId()) && find(entry.th32ParentProcessID))
        name = entry.szExeFile;
    ::CloseHandle(snapshot);
    return name;
}

// Whoever started the tool asked Windows not to show its window.
bool started_hidden()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 && startup.wShowWindow == SW_HIDE;
}

int held_status = 0;

// Closing the window, or Ctrl+C, ends the wait as a key would: with the status the run earned.
BOOL WINAPI end_with_held_status(DWORD)
{
    ::ExitProcess(static_cast<UINT>(held_status));
}

} // namespace

bool answers_the_prompt(bool key_down, unsigned short virtual_key)
{
    switch (virtual_key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return false;
    default:
        return key_down;
    }
}

ConsoleFacts console_facts()
{
    DWORD mode = 0;
    DWORD processes[2];
    // A console started with CREATE_NO_WINDOW has no window, and one started hidden a window that
    // never shows: in either a key could never come. Under Windows Terminal as the default
    // terminal, GetConsoleWindow gives a stand-in window that is never null, so a map dropped
    // there still waits, in the terminal's tab, as it should.
    return {::GetConsoleProcessList(processes, 2),
            ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0,
            ::GetConsoleWindow() != nullptr,
            started_hidden(),
            {}};
}

void hold_own_window(int status)
{
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    ConsoleFacts facts = console_facts();
    // Every process on the machine is listed to name the parent, so that is asked only where the
    // console alone can't rule the wait out: never on a shared console, a redirected input or a
    // window nobody sees.
    std::wstring parent;
    if (facts.processes == 1 && facts.input_is_console && facts.has_window && !facts.started_hidden)
        parent = parent_name();
    facts.parent = parent;
    if (!owns_its_window(facts))
        return;

    held_status = status;
    (void)::SetConsoleCtrlHandler(end_with_held_status, TRUE);
    // The console's own screen, never a redirected stream: the line is for the eyes only.
    const HANDLE screen =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return;
    // The fixed text is ASCII, so widening it char by char is exact.
    const std::wstring prompt(close_prompt.begin(), close_prompt.end());
    DWORD written = 0;
    (void)::WriteConsoleW(screen, prompt.data(), static_cast<DWORD>(prompt.size()), &written,
                          nullptr);
    ::CloseHandle(screen);
    // Only a key pressed once the message is on screen closes it.
    (void)::FlushConsoleInputBuffer(input);
    INPUT_RECORD record{};
    DWORD read = 0;
    while (::ReadConsoleInputW(input, &record, 1, &read) != 0)
        if (read == 1 && record.EventType == KEY_EVENT &&
            answers_the_prompt(record.Event.KeyEvent.bKeyDown != 0,
                               record.Event.KeyEvent.wVirtualKeyCode))
            break;
}

#endif

} // namespace verstamp
