#pragma once
// A whole table file's bytes, held for as long as the tables made from them point into them.

#include <filesystem>
#include <memory>
#include <string_view>

class TableBytes
{
public:
    // Throws ListFileError with the loader's text for the system's error, as the lists do.
    static std::shared_ptr<const TableBytes> Read(const std::filesystem::path& file);
    // The file read into memory of its own, where it cannot be mapped.
    static std::shared_ptr<const TableBytes> ReadWhole(const std::filesystem::path& file);
    virtual ~TableBytes() = default;
    std::string_view View() const { return m_view; }

protected:
    std::string_view m_view;
};
