#include "report.hpp"

#include "messages.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace verstamp {

namespace {

std::FILE* stream_of(Stream stream)
{
    return stream == Stream::out ? stdout : stderr;
}

void write_text(std::FILE* stream, std::string_view text, std::string_view path)
{
    // The path is spliced in by hand, never handed to printf, so "%n" in a file name stays text.
    // One write for the whole line keeps it intact in a log that parallel builds share.
    std::string line(text);
    if (const auto at = line.find("%s"); at != std::string::npos)
        line.replace(at, 2, path);
    // A message that can't be written has nowhere else to go; the exit status still tells.
    (void)std::fwrite(line.data(), 1, line.size(), stream);
}

} // namespace

int report_usage()
{
    for (const std::string_view text : usage_text)
        write_text(stderr, text, {});
    return status_failure;
}

int report(Outcome outcome, const char* path)
{
    for (const Verdict& verdict : verdicts) {
        if (verdict.outcome == outcome) {
            write_text(stream_of(verdict.stream), verdict.text, path);
            return verdict.status;
        }
    }
    return status_failure;
}

} // namespace verstamp
