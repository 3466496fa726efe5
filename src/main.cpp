#include "report.hpp"
#include "stamp.hpp"

#ifdef _WIN32
// wmain takes the path in UTF-16, so any name Windows can give a file reaches the tool intact.
int wmain(int argc, wchar_t* argv[])
#else
int main(int argc, char* argv[])
#endif
{
    if (argc != 2)
        return verstamp::report_usage();

    const verstamp::PathChar* path = argv[1];
    return verstamp::report(verstamp::stamp_version(path), path);
}
