#pragma once

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace e2e {

// Tells which of some files anything has read from since the watch began: the tool, its C library
// or an emulator running it. It watches the folders that hold the files, not a process, so what
// the loader reads to start the tool never counts; and a folder, unlike a file, can be watched
// whatever the file's own permissions, so a map that its owner may not read is watched too.
// Linux only (inotify).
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
    // Each watched folder, and the watched files in it by their names there.
    std::map<int, std::pair<std::filesystem::path, std::vector<std::filesystem::path>>> folders_;
};

} // namespace e2e
