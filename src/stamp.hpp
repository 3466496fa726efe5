#pragma once

namespace verstamp {

#ifdef _WIN32
// Windows names files in UTF-16. A narrow path would pass through the ANSI code page, and a
// letter that page can't spell would turn into '?' and name no file.
using PathChar = wchar_t;
#else
using PathChar = char;
#endif

// The low-order byte of the header's 32-bit little-endian format version.
inline constexpr long version_offset = 4;
inline constexpr unsigned char version_stamp = 47;

enum class Outcome {
    stamped,
    cant_open,  // nothing was written
    cant_write, // positioning, the write or the close failed
};

// Writes the version byte into the file at path, in place; touches no other byte.
Outcome stamp_version(const PathChar* path);

} // namespace verstamp
