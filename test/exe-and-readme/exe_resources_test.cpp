// What Windows itself reads from verstamp.exe, read back through the Windows API: the version
// resource that Explorer's Properties show, and the manifest that Windows starts the program with.
//
//   verstamp_exe_resources_test --verstamp=PATH [gtest flags]

#include "tool_main.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace {

using testing_tool::tool;

// The strings of the version resource's US English, UTF-16 table.
std::wstring version_string(const std::vector<char>& info, const std::wstring& name)
{
    void* value = nullptr;
    UINT size = 0;
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    if (!::VerQueryValueW(info.data(), key.c_str(), &value, &size) || size == 0)
        return L"(missing)";
    return static_cast<const wchar_t*>(value);
}

std::wstring wide(std::string_view ascii)
{
    return {ascii.begin(), ascii.end()};
}

TEST(ExeResources, VersionInfoDescribesTheRelease)
{
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(tool.path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "verstamp.exe has no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(tool.path.c_str(), 0, size, info.data()));

    EXPECT_EQ(version_string(info, L"FileDescription"), wide(VERSTAMP_DESCRIPTION));
    EXPECT_EQ(version_string(info, L"ProductName"), L"verstamp");
    EXPECT_EQ(version_string(info, L"FileVersion"), wide(VERSTAMP_VERSION));
    EXPECT_EQ(version_string(info, L"ProductVersion"), wide(VERSTAMP_VERSION));
    EXPECT_EQ(version_string(info, L"OriginalFilename"), L"verstamp.exe");
    EXPECT_EQ(version_string(info, L"LegalCopyright"), wide(VERSTAMP_COPYRIGHT));

    // The numeric version that installers compare: major.minor.patch.0.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    ASSERT_TRUE(
        ::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
    const auto number = [](DWORD high, DWORD low) {
        return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
               std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
    };
    EXPECT_EQ(number(fixed->dwFileVersionMS, fixed->dwFileVersionLS), VERSTAMP_VERSION ".0");
    EXPECT_EQ(number(fixed->dwProductVersionMS, fixed->dwProductVersionLS), VERSTAMP_VERSION ".0");
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(ExeResources, ManifestRunsAsInvokerOnEverySupportedWindows)
{
    const HMODULE module = ::LoadLibraryExW(
        tool.path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "cannot load verstamp.exe as data";
    // Resource 1 is the manifest Windows reads when it starts a program.
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "verstamp.exe has no application manifest";
    const HGLOBAL loaded = ::LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    const std::string manifest(static_cast<const char*>(::LockResource(loaded)),
                               ::SizeofResource(module, found));
    ::FreeLibrary(module);

    const auto has = [&](const std::string& pattern) {
        return std::regex_search(manifest, std::regex(pattern));
    };
    // Never an elevation prompt, and no file virtualisation: that is what asInvoker turns off.
    EXPECT_TRUE(has(R"(<requestedExecutionLevel\s+level="asInvoker"\s+uiAccess="false"\s*/>)"));
    EXPECT_TRUE(has(R"(<longPathAware[^>]*>\s*true\s*</longPathAware>)"));
    const std::vector<std::pair<std::string, std::string>> windows = {
        {"7", "35138b9a-5d96-4fbd-8e2d-a2440225f93a"},
        {"8", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38"},
        {"8.1", "1f676c76-80e1-4239-95bb-83d0f6d0da78"},
        {"10 and 11", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"},
    };
    for (const auto& [name, id] : windows)
        EXPECT_TRUE(has("<supportedOS\\s+Id=\"\\{" + id + "\\}\"\\s*/>")) << "Windows " << name;
}

} // namespace
