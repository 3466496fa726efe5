#include "report.hpp"
#include "stamp.hpp"

#ifdef _WIN32
#include "window.hpp"
#else
#include <csignal>
#endif

#ifdef __MINGW32__
// Some mingw-w64 runtimes expand wildcards in the arguments before wmain; a path stays as typed.
extern "C" {
int _dowildcard = 0;
}
#endif

#ifdef _WIN32
// wmain takes the path in UTF-16, so any name Windows can give a file reaches the tool intact.
int wmain(int argc, wchar_t* argv[])
#else
int main(int argc, char* argv[])
#endif
{
#ifndef _WIN32
    // A reader that has gone takes the message with it, never the status: the map's fate is told
    // by the status alone, as on Windows, where no signal ends the writer.
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
    const int status = argc == 2 ? verstamp::report(verstamp::stamp_version(argv[1]), argv[1])
                                 : verstamp::report_usage();
#ifdef _WIN32
    verstamp::hold_own_window(status);
#endif
    return status;
}
