/*
 * Read without mapping; a program links either this definition or the mapped one.
 */
#include "lists/TableBytes.h"

std::shared_ptr<const TableBytes> TableBytes::Read(const std::filesystem::path& file)
{
    return ReadWhole(file);
}
