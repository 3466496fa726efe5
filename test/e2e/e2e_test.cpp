// The tool's whole contract, seen from outside: a real verstamp runs as a child process, and each
// case checks its exit status, the exact bytes of its standard output and standard error, and the
// files afterwards.
//
//   verstamp_e2e_test --verstamp=PATH [--emulator=PROGRAM] [gtest flags]

#include "child.hpp"
#include "contract_texts.hpp"
#include "tool_main.hpp"
#include "utf8_path.hpp"

#ifdef __linux__
#include "reads.hpp"
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using testing_tool::tool;

constexpr std::chrono::seconds time_limit{60};

using contract::joined;
using contract::native;
using contract::upgraded;
using contract::usage;
using contract::Writes;

const std::string map_bytes = "VSMP\x2e\0\0\0\x10\0\0\0\x20\0\0\0compiled map data, not a header"s;
const std::string sparse_tail = "end of a big map";
constexpr std::uintmax_t five_gib = std::uintmax_t{5} << 30;

enum class Made { file, directory, fifo, symlink, sparse };

struct Item {
    std::string path; // relative to the case's folder
    Made made = Made::file;
    std::string bytes = map_bytes; // a sparse file's first bytes
    std::optional<fs::perms> perms = std::nullopt;
    std::string target = {}; // a symlink's
};

enum class After {
    stamped,
    unchanged,
    // After a failure once the file was open: offset 4 may hold either byte, every other is as it
    // was and the size too.
    unchanged_but_the_version_byte,
    absent,
    still_a_link,
};

struct Check {
    std::string path;
    After after;
};

enum class Who {
    owner,        // whoever runs the tests
    unprivileged, // a user that file permissions apply to, even when the tests run as root;
                  // under wine the whole run is such a user already
};

// A step of the tool's made to fail on a real map: strace fails each of these system calls on the
// case's first file with this error, whatever process makes it, and nothing else. The sets name
// every call that can take the step, so a tool that takes it another way meets the fault too.
struct Fault {
    std::string calls;
    std::string error;
};

// Placing the byte: moving the file offset, or a write that carries its own.
const std::string positioning_calls = "lseek,pwrite64,pwritev,pwritev2";
const std::string writing_calls = "write,writev,pwrite64,pwritev,pwritev2";

// Texts and arguments may hold {dir}, the case's folder as an absolute path. The tool runs in that
// folder, so a relative argument names a file in it.
struct Case {
    std::string name;
    std::vector<Item> made = {};
    std::vector<std::string> args = {};
    int status = -1;
    Writes out = {};
    Writes err = {};
    std::vector<Check> checks = {};
    Who who = Who::owner;
    int runs = 1;
    e2e::Streams streams = e2e::Streams::captured;
    std::optional<Fault> fault = std::nullopt;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<Case> cases()
{
    // Twelve folders of 249 letters and a map: no name is too long for any system, the whole is.
    std::string long_path;
    for (char folder = 'a'; folder < 'a' + 12; ++folder)
        long_path += std::string(249, folder) + "/";
    long_path += "map.bsp";
    std::vector<Case> all = {
        {.name = "no_argument", .args = {}, .err = usage},
        {.name = "two_arguments_leave_the_map_alone",
         .made = {{"map.bsp"}},
         .args = {"map.bsp", "map.bsp"},
         .err = usage,
         .checks = {{"map.bsp", After::unchanged}}},
        {.name = "map_by_absolute_path",
         .made = {{"map.bsp"}},
         .args = {"{dir}/map.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"map.bsp", After::stamped}}},
        {.name = "map_by_relative_path",
         .made = {{"maps/map.bsp"}},
         .args = {"maps/map.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"maps/map.bsp", After::stamped}}},
        {.name = "second_run_stamps_again",
         .made = {{"map.bsp"}},
         .args = {"map.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"map.bsp", After::stamped}},
         .runs = 2},
        {.name = "short_file_grows_to_five_bytes",
         .made = {{"short.bsp", Made::file, "ab"}},
         .args = {"short.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"short.bsp", After::stamped}}},
        {.name = "missing_path_is_not_created",
         .args = {"{dir}/missing.bsp"},
         .err = {"Can't open {dir}/missing.bsp\n"},
         .checks = {{"missing.bsp", After::absent}}},
        // A message far longer than the C runtime's blocks still leaves in one write.
        {.name = "path_of_3000_bytes_echoed_in_one_write",
         .args = {long_path},
         .err = {"Can't open " + long_path + "\n"},
         .checks = {{long_path.substr(0, long_path.find('/')), After::absent}}},
        {.name = "relative_path_echoed_as_typed",
         .made = {{"maps", Made::directory}},
         .args = {"./maps/../missing.bsp"},
         .err = {"Can't open ./maps/../missing.bsp\n"},
         .checks = {{"missing.bsp", After::absent}}},
        {.name = "empty_argument", .args = {""}, .err = {"Can't open \n"}},
        {.name = "directory",
         .made = {{"maps", Made::directory}},
         .args = {"maps"},
         .err = {"Can't open maps\n"}},
        {.name = "blanks_and_non_ascii_letters",
         .made = {{"my maps/карта 地図 é.bsp"}},
         .args = {"my maps/карта 地図 é.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"my maps/карта 地図 é.bsp", After::stamped}}},
        {.name = "blanks_and_non_ascii_letters_missing",
         .args = {"{dir}/Андрей/my map 日本.bsp"},
         .err = {"Can't open {dir}/Андрей/my map 日本.bsp\n"},
         .checks = {{"Андрей", After::absent}}},
        {.name = "printf_conversions_in_a_name_stamped",
         .made = {{"x%s%n%d.bsp"}},
         .args = {"x%s%n%d.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"x%s%n%d.bsp", After::stamped}}},
        {.name = "printf_conversions_in_a_name_echoed",
         .args = {"%s%n%x%p%%.bsp"},
         .err = {"Can't open %s%n%x%p%%.bsp\n"},
         .checks = {{"%s%n%x%p%%.bsp", After::absent}}},
        {.name = "option_lookalike_is_a_path",
         .args = {"--help"},
         .err = {"Can't open --help\n"},
         .checks = {{"--help", After::absent}}},
        // A Windows C runtime may expand wildcards itself; this one must take them as a name.
        {.name = "wildcards_are_not_expanded",
         .made = {{"a.bsp"}, {"b.bsp"}},
         .args = {"*.bsp"},
         .err = {"Can't open *.bsp\n"},
         .checks = {{"a.bsp", After::unchanged}, {"b.bsp", After::unchanged}}},
        // A build script's reader may have gone before the message comes: the status must
        // still say what became of the map.
        {.name = "stamped_though_nobody_reads_stdout",
         .made = {{"map.bsp"}},
         .args = {"map.bsp"},
         .status = 0,
         .checks = {{"map.bsp", After::stamped}},
         .streams = e2e::Streams::stdout_unread},
        {.name = "refused_though_nobody_reads_stderr",
         .made = {{"map.bsp", Made::directory}},
         .args = {"map.bsp"},
         .streams = e2e::Streams::stderr_unread},
        {.name = "read_only_file_refused",
         .made = {{"map.bsp", Made::file, map_bytes, fs::perms(0444)}},
         .args = {"map.bsp"},
         .err = {"Can't open map.bsp\n"},
         .checks = {{"map.bsp", After::unchanged}},
         .who = Who::unprivileged},
        {.name = "writable_file_stamped_by_the_same_user",
         .made = {{"map.bsp", Made::file, map_bytes, fs::perms(0666)}},
         .args = {"map.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"map.bsp", After::stamped}},
         .who = Who::unprivileged},
    };
    // Windows spells paths its own way: drive letters and backslashes. {dir} starts with a drive.
    const std::vector<Case> windows = {
        {.name = "drive_letter_and_backslashes",
         .made = {{"maps/map.bsp"}},
         .args = {"{dir}\\maps\\map.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"maps/map.bsp", After::stamped}}},
        {.name = "relative_path_with_backslashes",
         .made = {{"my maps/map.bsp"}},
         .args = {"my maps\\map.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"my maps/map.bsp", After::stamped}}},
        {.name = "backslashes_echoed_as_typed",
         .made = {{"maps", Made::directory}},
         .args = {"maps\\..\\missing.bsp"},
         .err = {"Can't open maps\\..\\missing.bsp\n"},
         .checks = {{"missing.bsp", After::absent}}},
        {.name = "trailing_backslash_before_the_closing_quote",
         .made = {{"my maps", Made::directory}},
         .args = {"my maps\\"},
         .err = {"Can't open my maps\\\n"}},
    };
    // These need POSIX to set up: symlinks, write-only files, device files, FIFOs.
    const std::vector<Case> posix = {
        {.name = "symlink_stamps_its_target",
         .made = {{"map.bsp"}, {"link.bsp", Made::symlink, "", std::nullopt, "map.bsp"}},
         .args = {"link.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"map.bsp", After::stamped}, {"link.bsp", After::still_a_link}}},
        {.name = "dangling_symlink_creates_nothing",
         .made = {{"link.bsp", Made::symlink, "", std::nullopt, "gone.bsp"}},
         .args = {"link.bsp"},
         .err = {"Can't open link.bsp\n"},
         .checks = {{"gone.bsp", After::absent}, {"link.bsp", After::still_a_link}}},
        {.name = "unreadable_file_refused",
         .made = {{"map.bsp", Made::file, map_bytes, fs::perms(0222)}},
         .args = {"map.bsp"},
         .err = {"Can't open map.bsp\n"},
         .checks = {{"map.bsp", After::unchanged}},
         .who = Who::unprivileged},
        // The next file opened takes the free descriptor 1: no message may land in the map.
        {.name = "closed_stdout_leaves_the_map_intact",
         .made = {{"map.bsp"}},
         .args = {"map.bsp"},
         .status = 0,
         .checks = {{"map.bsp", After::stamped}},
         .streams = e2e::Streams::stdout_closed},
        {.name = "full_device_fails_the_write",
         .args = {"/dev/full"},
         .err = {"Can't write /dev/full\n"}},
        {.name = "failed_positioning_writes_nothing",
         .made = {{"map.bsp"}},
         .args = {"map.bsp"},
         .err = {"Can't write map.bsp\n"},
         .checks = {{"map.bsp", After::unchanged}},
         .fault = Fault{positioning_calls, "EINVAL"}},
        {.name = "io_error_on_the_write",
         .made = {{"map.bsp"}},
         .args = {"map.bsp"},
         .err = {"Can't write map.bsp\n"},
         .checks = {{"map.bsp", After::unchanged_but_the_version_byte}},
         .fault = Fault{writing_calls, "EIO"}},
        {.name = "no_space_for_the_write",
         .made = {{"my maps/карта.bsp"}},
         .args = {"my maps/карта.bsp"},
         .err = {"Can't write my maps/карта.bsp\n"},
         .checks = {{"my maps/карта.bsp", After::unchanged_but_the_version_byte}},
         .fault = Fault{writing_calls, "ENOSPC"}},
        // As a network or FUSE file system reports a write it could not keep.
        {.name = "io_error_on_the_close",
         .made = {{"map.bsp"}},
         .args = {"{dir}/map.bsp"},
         .err = {"Can't write {dir}/map.bsp\n"},
         .checks = {{"map.bsp", After::unchanged_but_the_version_byte}},
         .fault = Fault{"close", "EIO"}},
        // Something reads the other end, so a byte written after the failed positioning shows.
        {.name = "fifo_cannot_be_positioned",
         .made = {{"pipe.bsp", Made::fifo}},
         .args = {"pipe.bsp"},
         .err = {"Can't write pipe.bsp\n"}},
        {.name = "sparse_5_gib_file_stamped_in_place",
         .made = {{"big.bsp", Made::sparse}},
         .args = {"big.bsp"},
         .status = 0,
         .out = upgraded,
         .checks = {{"big.bsp", After::stamped}}},
    };
#ifdef _WIN32
    all.insert(all.end(), windows.begin(), windows.end());
#else
    all.insert(all.end(), posix.begin(), posix.end());
#endif
    return all;
}

std::string expand(std::string text, const fs::path& dir)
{
    const std::string token = "{dir}";
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at))
        text.replace(at, token.size(), utf8(dir));
    return text;
}

Writes expand(Writes writes, const fs::path& dir)
{
    for (std::string& write : writes)
        write = expand(write, dir);
    return writes;
}

// What a file should read: its size and the byte ranges that are known, so that a 5 GiB sparse
// file is checked without reading it whole.
struct Image {
    std::uintmax_t size;
    std::vector<std::pair<std::uintmax_t, std::string>> ranges;
};

Image image_of(const Item& item)
{
    if (item.made == Made::sparse)
        return {five_gib, {{0, item.bytes}, {five_gib - sparse_tail.size(), sparse_tail}}};
    return {item.bytes.size(), {{0, item.bytes}}};
}

Image stamped(Image image)
{
    // A file shorter than five bytes grows to take the byte; the gap reads as zeros.
    std::string& head = image.ranges.front().second;
    if (head.size() < 5)
        head.resize(5, '\0');
    head[4] = '\x2f';
    image.size = std::max<std::uintmax_t>(image.size, 5);
    return image;
}

#ifndef _WIN32
std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
#endif

std::string read_range(const fs::path& path, std::uintmax_t offset, std::size_t size)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

void make(const fs::path& dir, const Item& item)
{
    const fs::path path = dir / from_utf8(item.path);
    fs::create_directories(path.parent_path());
    switch (item.made) {
    case Made::file:
        std::ofstream(path, std::ios::binary) << item.bytes;
        break;
    case Made::directory:
        fs::create_directory(path);
        break;
    case Made::symlink:
        fs::create_symlink(item.target, path);
        break;
    case Made::sparse: {
        std::ofstream(path, std::ios::binary) << item.bytes;
        fs::resize_file(path, five_gib);
        std::fstream tail(path, std::ios::binary | std::ios::in | std::ios::out);
        tail.seekp(static_cast<std::streamoff>(five_gib - sparse_tail.size()));
        tail << sparse_tail;
        break;
    }
    case Made::fifo:
#ifndef _WIN32
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
#endif
        break;
    }
    if (item.perms)
        fs::permissions(path, *item.perms);
}

// How a copy of the tool at exe starts: by itself, or under the emulator that runs it.
std::vector<std::string> start_of(const fs::path& exe)
{
    if (tool.emulator.empty())
        return {utf8(exe)};
    return {tool.emulator, utf8(exe)};
}

#ifndef _WIN32
// How to run the tool so that file permissions bind it. As root, setpriv drops to the nobody
// user; where nobody can't reach the binary or the case folders, it keeps root but takes away
// the two capabilities that bypass permissions. Either way the checks are real, never skipped.
std::vector<std::string> unprivileged_prefix(const fs::path& reachable_tool)
{
    if (::geteuid() != 0)
        return {};
    const std::vector<std::string> as_nobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                                "--clear-groups", "--"};
    std::vector<std::string> probe = as_nobody;
    for (std::string& word : start_of(reachable_tool))
        probe.push_back(std::move(word));
    const fs::path beside = reachable_tool.parent_path();
    const e2e::Finished seen = e2e::run_child(probe, beside, beside, time_limit);
    if (seen.status == e2e::seen_status(-1) && seen.err == joined(usage))
        return as_nobody;
    return {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--inh-caps=-all", "--"};
}
#endif

#ifndef _WIN32
// The far end of a FIFO the case made: whatever the tool lets through arrives here.
class FifoReader {
  public:
    explicit FifoReader(const fs::path& fifo)
        : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (fd_ < 0)
            throw std::runtime_error("cannot open the FIFO for reading: " + fifo.string());
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    ~FifoReader()
    {
        ::close(fd_);
    }

    std::string received()
    {
        std::string bytes;
        std::array<char, 4096> chunk{};
        ssize_t got = 0;
        while ((got = ::read(fd_, chunk.data(), chunk.size())) > 0 || (got < 0 && errno == EINTR))
            bytes.append(chunk.data(), static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        return bytes;
    }

  private:
    int fd_;
};
#endif

class Verstamp : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override
    {
        // A folder of its own per case and run, open to other users for the unprivileged cases.
        root_ =
            fs::temp_directory_path() / ("verstamp-e2e-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(fs::create_directory(root_)) << root_ << " exists already";
        dir_ = root_ / "case";
        fs::create_directory(dir_);
        for (const fs::path& p : {root_, dir_})
            fs::permissions(p, fs::perms(0755));
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::vector<std::string> command(const Case& c)
    {
        std::vector<std::string> cmd;
        const fs::path& exe = tool.path;
#ifndef _WIN32
        if (c.who == Who::unprivileged)
            cmd = unprivileged_prefix(exe);
        if (c.fault) {
            // The map by the name the kernel gives its descriptor, so strace knows it when used.
            const fs::path map = fs::canonical(dir_ / from_utf8(c.made.front().path));
            const std::string calls = c.fault->calls;
            cmd = {"strace",
                   "-f",
                   "-qq",
                   "-o",
                   fault_log().string(),
                   "-P",
                   map.string(),
                   "-e",
                   "trace=" + calls,
                   "-e",
                   "inject=" + calls + ":error=" + c.fault->error,
                   "--"};
            // LeakSanitizer cannot run under ptrace; a sanitized build keeps its leak check in
            // every case but these.
            if (const char* asan = std::getenv("ASAN_OPTIONS"))
                cmd.insert(cmd.end() - 1, {"-E", "ASAN_OPTIONS="s + asan + ":detect_leaks=0"});
        }
#endif
        for (std::string& word : start_of(exe))
            cmd.push_back(std::move(word));
        for (const std::string& arg : c.args)
            cmd.push_back(expand(arg, dir_));
        return cmd;
    }

    fs::path fault_log() const
    {
        return root_ / "strace.log";
    }

    fs::path root_;
    fs::path dir_;
};

// What the case's folder holds afterwards, item by item.
void check_after(const fs::path& dir, const Case& c, const Check& check)
{
    SCOPED_TRACE(check.path);
    const fs::path path = dir / from_utf8(check.path);
    if (check.after == After::absent) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "the tool created it";
        return;
    }
    const auto item = std::find_if(c.made.begin(), c.made.end(),
                                   [&](const Item& made) { return made.path == check.path; });
    ASSERT_NE(item, c.made.end()) << "the table checks a file it never made";
    if (check.after == After::still_a_link) {
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(path)));
        EXPECT_EQ(fs::read_symlink(path), fs::path(item->target));
        return;
    }
    const Image before = image_of(*item);
    Image want = check.after == After::stamped ? stamped(before) : before;
    if (check.after == After::unchanged_but_the_version_byte &&
        read_range(path, 4, 1) == std::string(1, '\x2f'))
        want = stamped(before);
    ASSERT_EQ(fs::file_size(path), want.size);
    for (const auto& [offset, bytes] : want.ranges)
        EXPECT_TRUE(read_range(path, offset, bytes.size()) == bytes)
            << "bytes at offset " << offset << " differ";
}

#ifdef __linux__
// The files a case made that the tool may write but must never read.
std::vector<fs::path> maps_of(const fs::path& dir, const Case& c)
{
    std::vector<fs::path> maps;
    for (const Item& item : c.made)
        if (item.made == Made::file || item.made == Made::sparse || item.made == Made::fifo)
            maps.push_back(dir / from_utf8(item.path));
    return maps;
}
#endif

TEST_P(Verstamp, KeepsTheContract)
{
    const Case& c = GetParam();
    for (const Item& item : c.made)
        ASSERT_NO_FATAL_FAILURE(make(dir_, item));
    const std::vector<std::string> cmd = command(c);
    const Writes want_out = expand(c.out, dir_);
    const Writes want_err = expand(c.err, dir_);
#ifdef __linux__
    e2e::ReadWatch reads(maps_of(dir_, c));
#endif
#ifndef _WIN32
    std::optional<FifoReader> far_end;
    for (const Item& item : c.made)
        if (item.made == Made::fifo)
            far_end.emplace(dir_ / from_utf8(item.path));
#endif

    for (int run = 1; run <= c.runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const e2e::Finished seen = e2e::run_child(cmd, dir_, root_, time_limit, c.streams);
        ASSERT_FALSE(seen.timed_out) << "still running after " << time_limit.count() << " s";
        EXPECT_EQ(seen.status, e2e::seen_status(c.status));
        EXPECT_EQ(seen.out, native(joined(want_out)));
        EXPECT_EQ(seen.err, native(joined(want_err)));
        if (seen.writes_counted) {
            EXPECT_EQ(seen.out_writes, native(want_out)) << "stdout, write by write";
            EXPECT_EQ(seen.err_writes, native(want_err)) << "stderr, write by write";
        }
#ifdef __linux__
        EXPECT_EQ(reads.take_reads(), std::vector<fs::path>{}) << "the tool read from the map";
#endif
    }

#ifndef _WIN32
    // After the read check: this read of the FIFO is the test's own.
    if (far_end) {
        EXPECT_EQ(far_end->received(), "") << "bytes came out of the FIFO";
    }
    if (c.fault) {
        EXPECT_NE(read_all(fault_log()).find("(INJECTED)"), std::string::npos)
            << "no call of " << c.fault->calls << " on the map was made to fail";
    }
#endif

    // Give the owner back what the case took away, so the checks can read what the tool could not.
    for (const Item& item : c.made)
        if (item.perms)
            fs::permissions(dir_ / from_utf8(item.path),
                            fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    for (const Check& check : c.checks)
        check_after(dir_, c, check);
}

INSTANTIATE_TEST_SUITE_P(Cases, Verstamp, ::testing::ValuesIn(cases()),
                         [](const auto& test) { return test.param.name; });

#ifndef _WIN32
// A process's state letter from /proc, or 'X' once it is gone; 'Z' is dead but not yet reaped.
char state_of(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return 'X';
    return line.at(line.rfind(')') + 2);
}

// A case that times out leaves nothing running that it started, grandchildren included: the tool
// under strace is strace's child, not the harness's.
TEST(Harness, TimeoutEndsEveryProcessTheCaseStarted)
{
    const fs::path here = fs::temp_directory_path();
    const e2e::Finished seen =
        e2e::run_child({"sh", "-c", "sleep 300 & echo $!; wait"}, here, here, std::chrono::seconds(1));
    ASSERT_TRUE(seen.timed_out);
    const std::string grandchild = seen.out.substr(0, seen.out.find('\n'));
    ASSERT_FALSE(grandchild.empty()) << "the shell said nothing";
    char state = state_of(grandchild);
    for (int tries = 0; tries < 100 && state != 'X' && state != 'Z'; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state = state_of(grandchild);
    }
    EXPECT_TRUE(state == 'X' || state == 'Z') << "process " << grandchild << " still runs";
}
#endif

} // namespace
