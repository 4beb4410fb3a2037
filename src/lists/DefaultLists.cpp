#include "lists/DefaultLists.h"

#include <system_error>

std::filesystem::path FindDefaultLists()
{
    std::error_code error;
    // The program's own place rather than the configured prefix, so that an unpacked or moved installation finds
    // the lists that came with it.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto installed = self.parent_path().parent_path() / "share" / "generace-dat" / "lists";
        if (std::filesystem::is_directory(installed, error))
            return installed;
    }
    if (std::filesystem::is_directory(GD_BUILD_LISTS_DIR, error))
        return GD_BUILD_LISTS_DIR;
    return GD_INSTALL_LISTS_DIR;
}
