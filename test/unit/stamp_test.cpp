/*
 * Runs the version stamp against real files and compares the bytes on disk afterwards. A fixture
 * gives each test its own scratch folder; one table of cases pairs a file's bytes before and after
 * a successful stamp, another pairs paths that must be refused with the outcome expected for them.
 * Both tables feed parameterised tests that write the input, call the stamp once and look at what
 * it left behind. On Linux the tests also count open descriptors around that call, so a file left
 * open shows up.
 */
#include "stamp.hpp"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using verstamp::Outcome;

namespace {

using namespace std::string_literals;

std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller goes on. Binary mode keeps Windows from turning the newlines in some cases into two
// bytes.
void write_all(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that no header would hold, so a write anywhere but offset 4 shows up.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // The values repeat only after 251 bytes, a length that fits no power-of-two block, so a block
    // written in the wrong place differs too. At offset 4 it gives (524 + 7) % 251 = 29, which is
    // not the stamped 0x2f, so the stamp has something to change.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

// The string must hold at least five bytes. It is taken by value, so the caller's copy stays as it
// was.
std::string with_version_byte(std::string bytes)
{
    bytes[4] = '\x2f';
    return bytes;
}

#ifdef __linux__
// The iterator's own descriptor on the folder is counted too, so only the difference between two
// calls means anything.
std::size_t open_descriptors()
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}
#endif

class Scratch : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Unique per run, so builds testing side by side never share a folder.
        dir_ =
            fs::temp_directory_path() / ("verstamp-unit-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(fs::create_directory(dir_)) << dir_ << " exists already";
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// Files that open: each is stamped, and only at offset 4.
struct StampCase {
    std::string name;
    std::string before;
    std::string after;
};

void PrintTo(const StampCase& c, std::ostream* os)
{
    *os << c.name;
}

// The s suffix keeps the zero bytes; a plain literal would end at the first one. It is defined
// ahead of the table below, which copies it during static initialisation.
const std::string older_header = "VSMP\x2e\0\0\0\x10\0\0\0lump data"s;

// The byte 0x2f is also the character '/', hence "abcde" becoming "abcd/". A file of two bytes
// ends up with five: its own, two zeros, then the stamp.
const std::vector<StampCase> stamp_cases = {
    {"typical_header", older_header, "VSMP\x2f\0\0\0\x10\0\0\0lump data"s},
    {"already_stamped", "VSMP\x2f\0\0\0rest"s, "VSMP\x2f\0\0\0rest"s},
    {"high_version_bytes_kept", "VSMP\x1d\x01\xff\x7f"s, "VSMP\x2f\x01\xff\x7f"s},
    {"not_a_map_at_all", "#!/bin/sh\nexit 0\n", "#!/b/n/sh\nexit 0\n"},
    {"five_bytes_exactly", "abcde", "abcd/"},
    {"four_bytes_grow_by_one", "abcd", "abcd/"},
    {"short_file_gap_reads_zero", "ab", "ab\0\0/"s},
    {"empty_file_grows_to_five", "", "\0\0\0\0/"s},
    {"large_non_map_only_byte_4_changes", pattern(3 << 20), with_version_byte(pattern(3 << 20))},
};

class StampsFile : public Scratch, public ::testing::WithParamInterface<StampCase> {};

TEST_P(StampsFile, WritesOnlyTheVersionByte)
{
    const fs::path map = dir_ / "map.bsp";
    write_all(map, GetParam().before);

    EXPECT_EQ(verstamp::stamp_version(map.c_str()), Outcome::stamped);

    const std::string after = read_all(map);
    ASSERT_EQ(after.size(), GetParam().after.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing the 3 MiB of the large case.
    EXPECT_TRUE(after == GetParam().after) << "the file's bytes differ from the expected ones";
}

INSTANTIATE_TEST_SUITE_P(Files, StampsFile, ::testing::ValuesIn(stamp_cases),
                         [](const auto& test) { return test.param.name; });

// Paths that must not be stamped: the outcome says which step failed, and nothing appears.
struct RefusedCase {
    std::string name;
    std::string path; // relative to the scratch folder unless absolute
    Outcome outcome;
    bool leaves_nothing; // the path must still not exist afterwards
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<RefusedCase> refused_cases()
{
    std::vector<RefusedCase> cases = {
        {"missing_file_not_created", "missing.bsp", Outcome::cant_open, true},
        {"missing_folder", "no/such/folder/map.bsp", Outcome::cant_open, true},
        {"directory", ".", Outcome::cant_open, false},
        {"empty_path", "", Outcome::cant_open, false},
    };
#ifdef _WIN32
    cases.push_back({"read_only_attribute", "read-only.bsp", Outcome::cant_open, false});
    cases.push_back({"held_by_another_program", "held.bsp", Outcome::cant_open, false});
#else
    // A fifo and /dev/full both exist and can be opened, so the failure expected here comes at a
    // later step than in the rows above.
    cases.push_back({"fifo_cannot_seek", "pipe.bsp", Outcome::cant_write, false});
    cases.push_back({"full_device_fails_write", "/dev/full", Outcome::cant_write, false});
#endif
    return cases;
}

class RefusesPath : public Scratch, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusesPath, ReportsTheFailedStep)
{
    const RefusedCase& c = GetParam();
#ifdef _WIN32
    write_all(dir_ / "read-only.bsp", older_header);
    fs::permissions(dir_ / "read-only.bsp", fs::perms(0444));
    // Like a compiler or viewer that still has the map open and shares it with no one.
    write_all(dir_ / "held.bsp", older_header);
    // Share mode 0 makes any other open of this file fail until the handle is closed.
    const HANDLE held = ::CreateFileW((dir_ / "held.bsp").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
    ASSERT_EQ(::mkfifo((dir_ / "pipe.bsp").c_str(), 0644), 0);
#endif
    // An empty path is passed on as it is, since joining it to the folder would only test the
    // folder again.
    const fs::path path =
        c.path.empty() || fs::path(c.path).is_absolute() ? fs::path(c.path) : dir_ / c.path;
#ifdef __linux__
    const std::size_t open_before = open_descriptors();
#endif

    EXPECT_EQ(verstamp::stamp_version(path.c_str()), c.outcome);
#ifdef _WIN32
    ::CloseHandle(held);
    // DeleteFile refuses a read-only file, so write access comes back before TearDown removes the
    // folder.
    fs::permissions(dir_ / "read-only.bsp", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(read_all(dir_ / "read-only.bsp"), older_header);
    // This read can open the file only because the handle that shared it with no one is closed by
    // now.
    EXPECT_EQ(read_all(dir_ / "held.bsp"), older_header);
#endif

#ifdef __linux__
    EXPECT_EQ(open_descriptors(), open_before) << "a failure path left the file open";
#endif
    if (c.leaves_nothing) {
        // symlink_status does not follow links, so even a dangling link left at the path would
        // count as created.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " was created";
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusesPath, ::testing::ValuesIn(refused_cases()),
                         [](const auto& test) { return test.param.name; });

#ifdef __linux__
TEST_F(Scratch, StampingClosesTheFile)
{
    const fs::path map = dir_ / "map.bsp";
    write_all(map, older_header);
    const std::size_t open_before = open_descriptors();

    // A fatal check, so that the count below speaks for a successful stamp; the refused paths have
    // their own count.
    ASSERT_EQ(verstamp::stamp_version(map.c_str()), Outcome::stamped);

    EXPECT_EQ(open_descriptors(), open_before);
}
#endif

} // namespace
