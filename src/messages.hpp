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

// Written on the console alone, after the message, where the tool owns its window (window.hpp):
// the window then stays until a key is pressed.
inline constexpr std::string_view close_prompt = "\nPress any key to close this window.";

struct Verdict {
    Stream stream;
    // %s stands for the path exactly as the user typed it.
    std::string_view text;
    int status;
};

// What each Outcome tells the user. The switch has no default, so an Outcome added without its
// verdict draws a -Wswitch warning in every build with -Wall (dev, asan and the Windows ones), and
// the strict builds make it an error.
constexpr Verdict verdict_for(Outcome outcome)
{
    switch (outcome) {
    case Outcome::stamped:
        return {Stream::out, "\nBSP upgraded to version 47!\n", status_success};
    case Outcome::cant_open:
        return {Stream::err, "Can't open %s\n", status_failure};
    case Outcome::cant_write:
        break;
    }
    // A failed write, and any value that is no Outcome at all: never reported as a success.
    return {Stream::err, "Can't write %s\n", status_failure};
}

} // namespace verstamp
