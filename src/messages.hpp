#pragma once

// Every text the tool writes. Scripts match on these bytes, so they change only with the contract.

#include "stamp.hpp"

#include <string_view>

namespace verstamp {

enum class Stream { out, err };

inline constexpr int status_success = 0;
inline constexpr int status_failure = -1;

// Written as three separate writes, in this order.
inline constexpr std::string_view usage_text[] = {
    "\nThis program needs to modify your bsp file!\n",
    "Use this tool as the last compilation tool!\n",
    "\nUSAGE EXAMPLE: verstamp.exe \"c:\\velm\\main\\maps\\mp_mymap.bsp\"\n",
};

struct Verdict {
    Outcome outcome;
    Stream stream;
    // %s stands for the path exactly as the user typed it.
    std::string_view text;
    int status;
};

inline constexpr Verdict verdicts[] = {
    {Outcome::stamped, Stream::out, "\nBSP upgraded to version 47!\n", status_success},
    {Outcome::cant_open, Stream::err, "Can't open %s\n", status_failure},
    {Outcome::cant_write, Stream::err, "Can't write %s\n", status_failure},
};

} // namespace verstamp
