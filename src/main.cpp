#include "report.hpp"
#include "stamp.hpp"

int main(int argc, char* argv[])
{
    if (argc != 2)
        return verstamp::report_usage();

    const char* path = argv[1];
    return verstamp::report(verstamp::stamp_version(path), path);
}
