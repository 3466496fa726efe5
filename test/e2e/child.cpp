/*
 * Runs a child with its standard output and standard error sent to two files in the capture
 * folder, then reads both back whole after the wait.
 */
#include "child.hpp"

#include <fstream>
#include <iterator>

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path)
{
    // Binary, so a CR LF from the child stays two bytes. A file that can't be opened reads as
    // empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

Finished run_child(const std::vector<std::string>& command, const fs::path& cwd,
                   const fs::path& capture_dir, std::chrono::seconds limit, bool stdout_closed)
{
    const fs::path out_path = capture_dir / "stdout";
    const fs::path err_path = capture_dir / "stderr";
    Finished finished = start_and_wait(command, cwd, out_path, err_path, limit, stdout_closed);
    finished.out = slurp(out_path);
    finished.err = slurp(err_path);
    return finished;
}

} // namespace e2e
