#pragma once

#include <filesystem>
#include <map>
#include <vector>

namespace e2e {

// Tells which of some files anything has read from since the watch began: the tool, its C library
// or an emulator running it. It watches the files themselves, not a process, so what the loader
// reads to start the tool never counts. Linux only (inotify).
class ReadWatch {
  public:
    explicit ReadWatch(const std::vector<std::filesystem::path>& files);
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;
    ~ReadWatch();

    // The files read since the watch began or since the last call, each once.
    std::vector<std::filesystem::path> take_reads();

  private:
    int fd_;
    std::map<int, std::filesystem::path> watched_;
};

} // namespace e2e
