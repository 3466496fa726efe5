#pragma once

namespace verstamp {

// The low-order byte of the header's 32-bit little-endian format version.
inline constexpr long version_offset = 4;
inline constexpr unsigned char version_stamp = 47;

enum class Outcome {
    stamped,
    cant_open,  // nothing was written
    cant_write, // positioning, the write, the flush or the close failed
};

// Writes the version byte into the file at path, in place; touches no other byte.
Outcome stamp_version(const char* path);

} // namespace verstamp
