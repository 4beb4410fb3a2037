#pragma once
// Where the command line finds the bundled list files when no folder is given.

#include <filesystem>

// The folder of the default lists as the platform's installation lays them out: on Linux share/generace-dat/lists
// beside the program's bin folder, else the build tree's data folder, else the configured install folder; on Windows
// the program's own folder. Never throws; missing lists show when they load.
std::filesystem::path FindDefaultLists();
