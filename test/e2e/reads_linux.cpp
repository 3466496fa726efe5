#include "reads.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

ReadWatch::ReadWatch(const std::vector<fs::path>& files)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (fd_ < 0)
        throw std::runtime_error("cannot start inotify");
    for (const fs::path& file : files) {
        const int watch = ::inotify_add_watch(fd_, file.c_str(), IN_ACCESS | IN_DONT_FOLLOW);
        if (watch < 0)
            throw std::runtime_error("cannot watch " + file.string());
        watched_[watch] = file;
    }
}

ReadWatch::~ReadWatch()
{
    ::close(fd_);
}

// The kernel queues an event during the read itself, so once the reader has ended every read it
// made is waiting here.
std::vector<fs::path> ReadWatch::take_reads()
{
    std::vector<fs::path> read;
    alignas(inotify_event) std::array<char, 16384> events{};
    for (;;) {
        const ssize_t got = ::read(fd_, events.data(), events.size());
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            inotify_event event{};
            std::memcpy(&event, events.data() + at, sizeof event);
            at += static_cast<ssize_t>(sizeof event + event.len);
            const auto file = watched_.find(event.wd);
            if ((event.mask & IN_ACCESS) != 0 && file != watched_.end() &&
                std::find(read.begin(), read.end(), file->second) == read.end())
                read.push_back(file->second);
        }
    }
    return read;
}

} // namespace e2e
