#include "child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

namespace {

int open_capture(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.string());
    return fd;
}

} // namespace

int seen_status(int status)
{
    return status & 0xff;
}

Finished start_and_wait(const std::vector<std::string>& command, const fs::path& cwd,
                        const fs::path& out_path, const fs::path& err_path,
                        std::chrono::seconds limit, bool stdout_closed)
{
    const int out = open_capture(out_path);
    const int err = open_capture(err_path);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string dir = cwd.string();

    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool stdout_set = stdout_closed ? ::close(1) == 0 : ::dup2(out, 1) >= 0;
        if (::chdir(dir.c_str()) != 0 || ::dup2(in, 0) < 0 || !stdout_set || ::dup2(err, 2) < 0)
            ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    if (pid < 0)
        throw std::runtime_error("fork failed");

    Finished finished;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wait_status, 0);
            finished.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    finished.status =
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return finished;
}

} // namespace e2e
