#pragma once

#include <string>

namespace quillmarsh::testing
{
// Points HOME at a fresh temporary folder for its lifetime, so that the plug-in's
// per-user folder (~/.config/Kestrune/Quillmarsh) lands there and never in the
// real home. Restores the previous HOME and deletes the folder afterwards.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    TempHome (const TempHome&) = delete;
    TempHome& operator= (const TempHome&) = delete;

    const std::string& path() const { return folder; }

private:
    std::string folder;
    std::string previousHome;
    bool hadPreviousHome = false;
};
} // namespace quillmarsh::testing
