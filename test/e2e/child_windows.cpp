/*
 * Starts a program with the chosen standard streams, waits for it up to a limit, and returns its
 * exit code with its writes kept apart. The arguments are widened and quoted into a single command
 * line. Two message-mode pipes take the output, each drained by its own thread while the calling
 * thread waits for the process. A pipe ends only when its last writing handle is closed, so the
 * parent drops its own copies after the start, and the collected writes are read only once the
 * reader threads have been joined.
 */
#include "child.hpp"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <windows.h>

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::wstring widen(const std::string& utf8)
{
    const int size = static_cast<int>(utf8.size());
    // The first call only measures, and rejects malformed input. Size 0 also gives 0, so the check
    // lets an empty string through as an empty result.
    const int needed =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (size > 0 && needed <= 0)
        throw std::runtime_error("not UTF-8: " + utf8);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), needed);
    return wide;
}

// Windows hands a program one command line, and the C runtime splits it again by its own rules
// for quotes and backslashes. Quoting by those rules gives the tool exactly these arguments.
std::wstring quoted(const std::wstring& arg)
{
    // An empty argument needs its quotes too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    // The end is tested inside the loop, after the backslashes are counted, so a trailing run of
    // them is not lost.
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        for (; it != arg.end() && *it == L'\\'; ++it)
            ++backslashes;
        if (it == arg.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        // Backslashes are special only before a quote: a\"b has one there, so three go out and
        // then the quote, while a\b keeps its single one.
        out.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out.push_back(*it);
    }
    out.push_back(L'"');
    return out;
}

// Owns one handle and closes it once, on exceptions too. Null and INVALID_HANDLE_VALUE both count
// as nothing to close.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    HANDLE get() const
    {
        return handle_;
    }

  private:
    HANDLE handle_;
};

// A pipe in message mode, which keeps each write the child makes apart: one read takes one write,
// however long, so a message sent in two writes arrives as two, as a build log would interleave
// them.
class WritesPipe {
  public:
    WritesPipe()
    {
        // The process id and this counter keep the names apart, both between the two pipes of a
        // run and between suites running at once.
        static std::atomic<unsigned> made{0};
        const std::wstring name = L"\\\\.\\pipe\\verstamp-e2e-" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(made++);
        read_ = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0,
                                   1 << 16, 0, nullptr);
        if (read_ == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot make a pipe for the child's writes");
        // Only the writing end is inheritable; the reading end stays with this process.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        write_ = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
        if (write_ == INVALID_HANDLE_VALUE) {
            ::CloseHandle(read_);
            throw std::runtime_error("cannot open the pipe for the child's writes");
        }
        // Started last, once both handles are open. It drains the pipe while the child runs, so
        // output beyond the 64 KiB buffer doesn't leave the child blocked.
        reader_ = std::thread([this] {
            std::string write;
            std::vector<char> chunk(1 << 16);
            for (;;) {
                DWORD got = 0;
                const BOOL whole = ::ReadFile(read_, chunk.data(), static_cast<DWORD>(chunk.size()),
                                              &got, nullptr);
                // ERROR_MORE_DATA means the write was longer than the chunk: 100000 bytes come as
                // 65536 and then 34464, joined into one entry. Other failures, such as the pipe's
                // end, stop the thread.
                if (whole == 0 && ::GetLastError() != ERROR_MORE_DATA)
                    break;
                write.append(chunk.data(), got);
                if (whole != 0) {
                    writes_.push_back(write);
                    write.clear();
                }
            }
        });
    }
    WritesPipe(const WritesPipe&) = delete;
    WritesPipe& operator=(const WritesPipe&) = delete;
    ~WritesPipe()
    {
        // The order matters: an open writer would keep the thread reading and the join waiting,
        // and the thread uses read_ until it ends.
        close_writer();
        if (reader_.joinable())
            reader_.join();
        ::CloseHandle(read_);
    }
    HANDLE writer() const
    {
        return write_;
    }
    // Once the child has its copy: the pipe then ends when the child does.
    void close_writer()
    {
        if (write_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(write_);
        // Lets close_writer be called again, as writes() and the destructor both do.
        write_ = INVALID_HANDLE_VALUE;
    }
    // Each write, in order, once the child has ended.
    std::vector<std::string> writes()
    {
        // The thread appends to writes_ until the pipe ends, so the list is copied only after the
        // join.
        close_writer();
        if (reader_.joinable())
            reader_.join();
        return writes_;
    }

  private:
    HANDLE read_ = INVALID_HANDLE_VALUE;
    HANDLE write_ = INVALID_HANDLE_VALUE;
    std::thread reader_;
    std::vector<std::string> writes_;
};

std::string joined(const std::vector<std::string>& writes)
{
    std::string text;
    for (const std::string& write : writes)
        text += write;
    return text;
}

HANDLE inheritable(const wchar_t* path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE handle = ::CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open a standard stream for the child");
    return handle;
}

// The writing end of a pipe whose reading end is closed already.
HANDLE unread_pipe()
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    // Both ends come out inheritable, so the reading one must be closed before the child starts;
    // an inherited copy would keep the pipe readable.
    if (!::CreatePipe(&read, &write, &inherit, 0))
        throw std::runtime_error("cannot make a pipe for the child");
    ::CloseHandle(read);
    return write;
}

} // namespace

int seen_status(int status)
{
    // GetExitCodeProcess gives the whole 32 bits: -1 stays -1, as %ERRORLEVEL% shows it.
    return status;
}

// The streams go to pipes that keep each write apart, read here as the child writes.
Finished run_child(const std::vector<std::string>& command, const fs::path& cwd,
                   const fs::path&, std::chrono::seconds limit, Streams streams)
{
    std::wstring line;
    for (const std::string& arg : command)
        line += (line.empty() ? L"" : L" ") + quoted(widen(arg));
    const std::wstring program = widen(command.front());

    const Handle in(inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING));
    WritesPipe out;
    WritesPipe err;
    // Null when neither stream is to be unread, which Handle then leaves alone.
    const Handle unread(streams == Streams::stdout_unread || streams == Streams::stderr_unread
                            ? unread_pipe()
                            : nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = streams == Streams::stdout_closed   ? nullptr
                         : streams == Streams::stdout_unread ? unread.get()
                                                             : out.writer();
    startup.hStdError = streams == Streams::stderr_unread ? unread.get() : err.writer();
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer. Naming the program
    // separately keeps it from being parsed out of that line.
    const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, cwd.c_str(), &startup, &process);
    out.close_writer();
    err.close_writer();
    if (!started)
        throw std::runtime_error("cannot start " + command.front());
    const Handle child(process.hProcess);
    const Handle thread(process.hThread);

    Finished finished;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    // After a kill, the second wait lets the process really end before its exit code is read; that
    // code is then 1, and timed_out tells the two cases apart.
    if (::WaitForSingleObject(child.get(), static_cast<DWORD>(ms)) == WAIT_TIMEOUT) {
        ::TerminateProcess(child.get(), 1);
        ::WaitForSingleObject(child.get(), INFINITE);
        finished.timed_out = true;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(child.get(), &code);
    // 4294967295 becomes -1 here, which matches what seen_status gives for -1.
    finished.status = static_cast<int>(code);
    finished.writes_counted = true;
    finished.out_writes = out.writes();
    finished.err_writes = err.writes();
    finished.out = joined(finished.out_writes);
    finished.err = joined(finished.err_writes);
    return finished;
}

} // namespace e2e
