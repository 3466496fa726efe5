#pragma once

// Paths as the tool writes and reads them: UTF-8 on every platform. A plain char string goes
// through the ANSI code page on Windows.

#include <filesystem>
#include <string>

inline std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

inline std::filesystem::path from_utf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
