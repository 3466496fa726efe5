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
        const fs::path folder = file.parent_path();
        // The same folder gives the same watch back, so files that share one share its entry.
        const int watch = ::inotify_add_watch(fd_, folder.c_str(), IN_ACCESS | IN_ONLYDIR);
        if (watch < 0) {
            ::close(fd_);
            throw std::runtime_error("cannot watch " + folder.string());
        }
        auto& [watched_folder, names] = folders_[watch];
        watched_folder = folder;
        names.push_back(file.filename());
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
            // A read of a file in the folder names the file; one of the folder itself, none.
            const char* name = events.data() + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            const auto folder = folders_.find(event.wd);
            if ((event.mask & IN_ACCESS) == 0 || event.len == 0 || folder == folders_.end())
                continue;
            const auto& [path, names] = folder->second;
            const fs::path file = path / name;
            if (std::find(names.begin(), names.end(), fs::path(name)) != names.end() &&
                std::find(read.begin(), read.end(), file) == read.end())
                read.push_back(file);
        }
    }
    return read;
}

} // namespace e2e
