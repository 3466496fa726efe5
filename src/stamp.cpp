#include "stamp.hpp"

#include <cstdio>

#ifndef _WIN32
#include <sys/types.h>
// A 32-bit system opens a file of 2 GiB or more only for a program built with 64-bit offsets.
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64, or large maps can't be opened");
#endif

namespace verstamp {

namespace {

// "r+b": update in place, never create or truncate the map; binary, so no byte is translated.
std::FILE* open_for_update(const PathChar* path)
{
#ifdef _WIN32
    return ::_wfopen(path, L"r+b");
#else
    return std::fopen(path, "r+b");
#endif
}

} // namespace

Outcome stamp_version(const PathChar* path)
{
    std::FILE* map = open_for_update(path);
    if (map == nullptr)
        return Outcome::cant_open;

    // Unbuffered, so the stream never reads the file, and the byte leaves in fputc's own write,
    // whose failure fputc reports.
    bool ok = std::setvbuf(map, nullptr, _IONBF, 0) == 0;
    ok = ok && std::fseek(map, version_offset, SEEK_SET) == 0;
    ok = ok && std::fputc(version_stamp, map) != EOF;
    // Close on every path: a failed write must not leave the map open.
    ok = std::fclose(map) == 0 && ok;
    return ok ? Outcome::stamped : Outcome::cant_write;
}

} // namespace verstamp
