#pragma once
// Where the window's workbooks wait for the user: each run gets a folder of its own inside one folder that belongs
// to the program and the user, <temp>/generace-dat-<uid>/run-XXXXXX, so that old runs can be found and removed.

#include <chrono>
#include <filesystem>

// TMPDIR when it is set and not empty, otherwise /tmp.
std::filesystem::path TemporaryFolder();

// The program's folder below temp, made owner-only; created when missing. Throws OutputError naming temp when
// temp cannot be used (it does not exist), or naming the program's folder when that is a symbolic link, not a
// folder or another user's.
std::filesystem::path ProgramFolder(const std::filesystem::path& temp);

// A new, owner-only run folder inside the program's folder. Throws OutputError as ProgramFolder does, or naming the
// program's folder when no run folder can be made in it.
std::filesystem::path MakeRunFolder(const std::filesystem::path& temp);

// Removes the run folders inside the program's folder that were last changed maxAge or longer before now, with
// what they hold. Leaves everything else, and leaves everything when the program's folder is not the user's own;
// what cannot be removed stays for a later start.
void RemoveOldRunFolders(const std::filesystem::path& temp, std::chrono::system_clock::time_point now,
                         std::chrono::hours maxAge = std::chrono::hours(24));
