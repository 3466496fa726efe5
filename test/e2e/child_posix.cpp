#include "child.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace e2e {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor that is closed when it goes out of scope, on every path, exceptions included.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&&) = delete;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        reset();
    }
    int get() const
    {
        return fd_;
    }
    void reset()
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

  private:
    int fd_;
};

struct Pipe {
    Fd read;
    Fd write;
};

// A pipe in packet mode: each write the child makes arrives as one read here, so a message that
// leaves in two writes shows as two. (A single write of more than PIPE_BUF bytes would arrive in
// pieces; no message the tests provoke comes near that.)
Pipe packet_pipe()
{
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_DIRECT | O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a packet pipe");
    return {Fd(ends[0]), Fd(ends[1])};
}

int milliseconds_until(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// Reads every packet from both pipes until the child closes them or the deadline passes.
bool collect(const std::array<int, 2>& fds, std::array<std::vector<std::string>*, 2> writes,
             Clock::time_point deadline)
{
    std::array<pollfd, 2> polled{{{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}}};
    std::array<char, 65536> packet{};
    while (polled[0].fd >= 0 || polled[1].fd >= 0) {
        const int ready = ::poll(polled.data(), polled.size(), milliseconds_until(deadline));
        if (ready == 0)
            return false;
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error("poll failed");
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (polled[i].fd < 0 || polled[i].revents == 0)
                continue;
            const ssize_t got = ::read(polled[i].fd, packet.data(), packet.size());
            if (got > 0)
                writes[i]->emplace_back(packet.data(), static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                polled[i].fd = -1; // closed: the child and everything it started are done with it
        }
    }
    return true;
}

} // namespace

int seen_status(int status)
{
    return status & 0xff;
}

Finished run_child(const std::vector<std::string>& command, const fs::path& cwd,
                   const fs::path& /*scratch*/, std::chrono::seconds limit, Streams streams)
{
    Pipe out = packet_pipe();
    Pipe err = packet_pipe();
    if (streams == Streams::stdout_unread)
        out.read.reset();
    if (streams == Streams::stderr_unread)
        err.read.reset();
    Fd in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw std::runtime_error("cannot open /dev/null");

    // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string dir = cwd.string();

    const pid_t pid = ::fork();
    if (pid == 0) {
        // A process group of its own, so that a timeout ends everything it starts: the tool
        // under strace or an emulator included.
        // A write to a pipe that nobody reads raises SIGPIPE by default, as a shell leaves it;
        // the runner's own disposition, which it may have inherited as ignored, must not hide it.
        const bool stdout_set = streams == Streams::stdout_closed
                                    ? ::close(1) == 0
                                    : ::dup2(out.write.get(), 1) >= 0;
        if (::signal(SIGPIPE, SIG_DFL) == SIG_ERR || ::setpgid(0, 0) != 0 ||
            ::chdir(dir.c_str()) != 0 || ::dup2(in.get(), 0) < 0 ||
            !stdout_set || ::dup2(err.write.get(), 2) < 0)
            ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // Set from this side too, so the group exists whichever of the two runs first.
    (void)::setpgid(pid, pid);
    for (Fd* fd : {&in, &out.write, &err.write})
        fd->reset();

    Finished finished;
    finished.writes_counted = true;
    const auto deadline = Clock::now() + limit;
    finished.timed_out = !collect({out.read.get(), err.read.get()},
                                  {&finished.out_writes, &finished.err_writes}, deadline);

    int wait_status = 0;
    while (::waitpid(pid, &wait_status, WNOHANG) == 0) {
        if (finished.timed_out || Clock::now() > deadline) {
            finished.timed_out = true;
            break;
        }
        ::usleep(1000);
    }
    if (finished.timed_out) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &wait_status, 0);
    }
    finished.status =
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    for (const std::string& write : finished.out_writes)
        finished.out += write;
    for (const std::string& write : finished.err_writes)
        finished.err += write;
    return finished;
}

} // namespace e2e
