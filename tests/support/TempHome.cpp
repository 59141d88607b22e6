/*
 * Points HOME at a new private folder made by mkdtemp under the system temp directory. It
 * remembers whether HOME was set, so the destructor can restore or unset it before removing the
 * folder tree and ignoring any errors.
 */
#include "TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace quillmarsh::testing
{
TempHome::TempHome()
{
    if (const char* home = std::getenv ("HOME"))
    {
        // Copied, because setenv may invalidate the pointer that getenv returned.
        previousHome = home;
        hadPreviousHome = true;
    }

    const auto base = (std::filesystem::temp_directory_path() / "quillmarsh-home-XXXXXX").string();
    std::vector<char> pattern (base.begin(), base.end());
    pattern.push_back ('\0');

    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary home folder");

    folder = pattern.data();
    ::setenv ("HOME", folder.c_str(), 1);
}

TempHome::~TempHome()
{
    if (hadPreviousHome)
        ::setenv ("HOME", previousHome.c_str(), 1);
    else
        ::unsetenv ("HOME");

    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}
} // namespace quillmarsh::testing
