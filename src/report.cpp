#include "report.hpp"

#include "messages.hpp"

#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace verstamp {

namespace {

using PathText = std::basic_string<PathChar>;

// The path is spliced in by hand, never handed to printf, so "%n" in a file name stays text.
PathText splice(std::string_view text, std::basic_string_view<PathChar> path)
{
    // The fixed texts are ASCII, so widening them char by char is exact.
    PathText line(text.begin(), text.end());
    if (const auto at = text.find("%s"); at != std::string_view::npos)
        line.replace(at, 2, path);
    return line;
}

#ifdef _WIN32
// The line as a file or a pipe gets it: UTF-8, whatever the code page, so every letter of a path
// reaches the log, and each line ended with CR LF, as Windows programs end theirs.
std::string to_utf8_crlf(const std::wstring& text)
{
    std::wstring crlf;
    for (const wchar_t letter : text) {
        if (letter == L'\n')
            crlf += L'\r';
        crlf += letter;
    }
    const int size = static_cast<int>(crlf.size());
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, 0, crlf.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, crlf.data(), size, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}
#endif

// One write for the whole line keeps it intact in a log that parallel builds share. A message
// that can't be written has nowhere else to go; the exit status still tells.
void write_line(Stream stream, const PathText& line)
{
#ifdef _WIN32
    // A console shows UTF-16 as it stands. A file or a pipe gets the line's bytes straight from
    // WriteFile: the C runtime's text mode would turn \n into \r\n in blocks of about 2 KiB, and
    // send a long path's message in two writes. Written now, not when the program ends: a program
    // that waits for a key next, started from Explorer, would otherwise hold its message back.
    const HANDLE handle =
        ::GetStdHandle(stream == Stream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode) != 0) {
        DWORD written = 0;
        (void)::WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written,
                              nullptr);
        return;
    }
    const std::string bytes = to_utf8_crlf(line);
    for (std::size_t sent = 0; sent < bytes.size();) {
        DWORD wrote = 0;
        if (::WriteFile(handle, bytes.data() + sent, static_cast<DWORD>(bytes.size() - sent),
                        &wrote, nullptr) == 0 ||
            wrote == 0)
            return;
        sent += wrote;
    }
#else
    // Straight to the descriptor: the C library buffers a terminal by lines, and would send a
    // message's empty first line apart.
    const int descriptor = stream == Stream::out ? STDOUT_FILENO : STDERR_FILENO;
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t wrote = ::write(descriptor, line.data() + sent, line.size() - sent);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        sent += static_cast<std::size_t>(wrote);
    }
#endif
}

} // namespace

int report_usage()
{
    for (const std::string_view text : usage_text)
        write_line(Stream::err, splice(text, {}));
    return status_failure;
}

int report(Outcome outcome, const PathChar* path)
{
    const Verdict verdict = verdict_for(outcome);
    write_line(verdict.stream, splice(verdict.text, path));
    return verdict.status;
}

} // namespace verstamp
