#pragma once

#include <string_view>

namespace verstamp {

// What Windows says of the console the tool was started on, and of who started it.
struct ConsoleFacts {
    unsigned long processes;  // attached to that console, the tool included; 0 where there is none
    bool input_is_console;    // standard input reads from that console
    bool has_window;          // that console has a window (none with CREATE_NO_WINDOW)
    bool started_hidden;      // the starter asked for the window to be hidden (SW_HIDE)
    std::wstring_view parent; // the file name of the program that started the tool
};

// A map dropped onto verstamp.exe, or a double-click: Explorer starts it on a console of its own,
// and Windows closes that window the moment the tool ends, before anyone has read its message.
// Every other start (a console, a script, even one that gives it a window with `start`) is left
// alone, so that nothing that runs it unattended ever waits; nor does a start whose window nobody
// can see, where a key could never come.
bool owns_its_window(const ConsoleFacts& facts);

#ifdef _WIN32
// What Windows says now of this process's console and its start, but for the parent, which is
// asked only where the rest leaves the wait open.
ConsoleFacts console_facts();

// Whether a key event on the console answers the prompt: a key pressed, not let go, and none of
// those that are only held down with another (Shift, Ctrl, Alt, the Windows keys) or that switch a
// lock (Caps, Num and Scroll Lock). Who presses Alt to switch to another window, or Win+Shift+S to
// take a picture of the message, has not answered.
bool answers_the_prompt(bool key_down, unsigned short virtual_key);

// Where the tool owns its window, asks on that console for a key and waits for one that answers
// it; the process ends with status whether that key, Ctrl+C or the window's close ends the wait.
void hold_own_window(int status);
#endif

} // namespace verstamp
