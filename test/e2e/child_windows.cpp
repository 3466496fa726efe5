#include "child.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <windows.h>

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::wstring widen(const std::string& utf8)
{
    const int size = static_cast<int>(utf8.size());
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
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        for (; it != arg.end() && *it == L'\\'; ++it)
            ++backslashes;
        if (it == arg.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        out.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out.push_back(*it);
    }
    out.push_back(L'"');
    return out;
}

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

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// The streams go to files in scratch, the way a .bat redirects them; Windows can't tell one write
// on a file from the next, so writes are not counted here.
Finished run_child(const std::vector<std::string>& command, const fs::path& cwd,
                   const fs::path& scratch, std::chrono::seconds limit, Streams streams)
{
    const fs::path out_path = scratch / "stdout";
    const fs::path err_path = scratch / "stderr";
    std::wstring line;
    for (const std::string& arg : command)
        line += (line.empty() ? L"" : L" ") + quoted(widen(arg));
    const std::wstring program = widen(command.front());

    const Handle in(inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING));
    const Handle out(inheritable(out_path.c_str(), GENERIC_WRITE, CREATE_ALWAYS));
    const Handle err(inheritable(err_path.c_str(), GENERIC_WRITE, CREATE_ALWAYS));
    const Handle unread(streams == Streams::stdout_unread || streams == Streams::stderr_unread
                            ? unread_pipe()
                            : nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = streams == Streams::stdout_closed   ? nullptr
                         : streams == Streams::stdout_unread ? unread.get()
                                                             : out.get();
    startup.hStdError = streams == Streams::stderr_unread ? unread.get() : err.get();
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          cwd.c_str(), &startup, &process))
        throw std::runtime_error("cannot start " + command.front());
    const Handle child(process.hProcess);
    const Handle thread(process.hThread);

    Finished finished;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    if (::WaitForSingleObject(child.get(), static_cast<DWORD>(ms)) == WAIT_TIMEOUT) {
        ::TerminateProcess(child.get(), 1);
        ::WaitForSingleObject(child.get(), INFINITE);
        finished.timed_out = true;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(child.get(), &code);
    finished.status = static_cast<int>(code);
    finished.out = slurp(out_path);
    finished.err = slurp(err_path);
    return finished;
}

} // namespace e2e
