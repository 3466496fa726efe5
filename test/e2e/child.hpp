#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// Where the child's standard output and standard error go.
enum class Streams {
    captured,      // both to the runner, which reads them
    stdout_closed, // no standard output at all, as after `>&-`
    // A pipe whose reader has gone, as `verstamp MAP | true` gives once true has ended;
    // nothing written there arrives.
    stdout_unread,
    stderr_unread,
};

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
// fails the test instead of hanging it.
Finished run_child(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                   const std::filesystem::path& scratch, std::chrono::seconds limit,
                   Streams streams = Streams::captured);

// The status a caller sees when the tool's entry function returns status.
int seen_status(int status);

} // namespace e2e
