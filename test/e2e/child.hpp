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
    // Each write the child made to its stdout and stderr, in order, where the platform can tell
    // writes apart (writes_counted); the bytes above are these joined.
    bool writes_counted = false;
    std::vector<std::string> out_writes;
    std::vector<std::string> err_writes;
};

// Runs command[0] with the rest as its arguments, in folder cwd, with no input, and captures its
// standard streams, as a build script that logs them would. Arguments are UTF-8. scratch is a
// folder the runner may use. A child still running after limit is killed, so a tool that blocks
// fails the test instead of hanging it. With stdout_closed the child starts with no standard
// output at all, as after `>&-`.
Finished run_child(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                   const std::filesystem::path& scratch, std::chrono::seconds limit,
                   bool stdout_closed = false);

// The status a caller sees when the tool's entry function returns status.
int seen_status(int status);

} // namespace e2e
