#include "stamp.hpp"

#include <cstdio>

namespace verstamp {

Outcome stamp_version(const char* path)
{
    // "r+b": update in place, never create or truncate the map; binary, so no byte is translated.
    std::FILE* map = std::fopen(path, "r+b");
    if (map == nullptr)
        return Outcome::cant_open;

    // Unbuffered, so the stream never reads the file and the byte leaves in a single write.
    bool ok = std::setvbuf(map, nullptr, _IONBF, 0) == 0;
    ok = ok && std::fseek(map, version_offset, SEEK_SET) == 0;
    ok = ok && std::fputc(version_stamp, map) != EOF;
    // Some platforms lose a write error inside fclose; an explicit flush surfaces it.
    ok = ok && std::fflush(map) == 0;
    // Close on every path: a failed write must not leave the map open.
    ok = std::fclose(map) == 0 && ok;
    return ok ? Outcome::stamped : Outcome::cant_write;
}

} // namespace verstamp
