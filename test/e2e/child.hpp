#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct Finished {
    bool timed_out = false;
    int status = 0; // as a calling shell or script sees it
    std::string out;
    std::string err;
};

// Runs command[0] with the rest as its arguments, in folder cwd, with no input. Arguments are
// UTF-8. Its standard streams are captured through files in capture_dir, the way a build script
// redirects them. A child still running after limit is killed, so a tool that blocks fails the
// test instead of hanging it. With stdout_closed the child starts with no standard output at all,
// as after `>&-`.
Finished run_child(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                   const std::filesystem::path& capture_dir, std::chrono::seconds limit,
                   bool stdout_closed = false);

// The status a caller sees when the tool's entry function returns status.
int seen_status(int status);

// Each platform's half of run_child: starts the child with its output going to the two files,
// waits for it and fills in timed_out and status.
Finished start_and_wait(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                        const std::filesystem::path& out_path,
                        const std::filesystem::path& err_path, std::chrono::seconds limit,
                        bool stdout_closed);

} // namespace e2e
