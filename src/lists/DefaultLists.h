#pragma once
// Where the programs find the bundled list files: the command line when no folder is given, the windows for a file
// the working folder lacks.

#include <filesystem>
#include <string_view>
#include <system_error>

// The folder of the default lists as the platform's installation lays them out: on Linux share/generace-dat/lists
// beside the program's bin folder, else the build tree's data folder, else the configured install folder; on Windows
// the program's own folder. Never throws; missing lists show when they load.
std::filesystem::path FindDefaultLists();

// Where a run with the lists of folder reads the valid profile's table name: from folder where it stands there,
// else from the bundled lists, as lists of one's own seldom hold it.
inline std::filesystem::path FindValidTable(const std::filesystem::path& folder, std::string_view name)
{
    const std::filesystem::path own = folder / std::filesystem::u8path(name);
    std::error_code error;
    return std::filesystem::exists(own, error) ? own : FindDefaultLists() / std::filesystem::u8path(name);
}
