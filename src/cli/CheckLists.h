#pragma once
// The check-lists command: what the loader makes of each list file, for a user editing them.

#include <filesystem>
#include <iosfwd>

// Loads the seven lists from folder and reports, per file, the entries stored, how many of them differ and the most
// frequent ones with their share (an entry is drawn as often as it stands), every line skipped or changed with its
// reason, every line holding a control character or a byte undefined in code page 1250, and whether the file looks
// like UTF-8 or UTF-16. These are remarks, not failures. With dump, out gets every stored entry (table, index, UTF-8
// text, tab-separated) and the report goes to report instead. Throws ListFileError after reporting the files read
// before the failing one.
void CheckLists(const std::filesystem::path& folder, bool dump, std::ostream& out, std::ostream& report);
