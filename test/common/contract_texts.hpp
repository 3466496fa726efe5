#pragma once

// The contract's texts, spelt out here rather than taken from the tool's own table, so that a
// changed byte there fails the suites that run a built verstamp.
// Each text is one write, so that a line never tears in a log that parallel builds share.

#include <string>
#include <vector>

namespace contract {

using Writes = std::vector<std::string>;
inline const Writes usage = {
    "\nThis program needs to modify your bsp file!\n",
    "Use this tool as the last compilation tool!\n",
    "\nUSAGE EXAMPLE: verstamp.exe \"c:\\velm\\main\\maps\\mp_mymap.bsp\"\n",
};
inline const Writes upgraded = {"\nBSP upgraded to version 47!\n"};

inline std::string joined(const Writes& writes)
{
    std::string text;
    for (const std::string& write : writes)
        text += write;
    return text;
}

// As a file or a pipe gets it: on Windows each line ends with CR LF.
inline std::string native(std::string text)
{
#ifdef _WIN32
    for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, 1, '\r');
#endif
    return text;
}
inline Writes native(Writes writes)
{
    for (std::string& write : writes)
        write = native(write);
    return writes;
}

} // namespace contract
