/*
 * Serves a table from a string the shared object owns.
 */
#include "lists/TableBytes.h"

#include "lists/RefLists.h"

#include <string>

namespace {

class ReadBytes final : public TableBytes
{
public:
    // Viewed only after the move: a short string's characters sit inside the member itself.
    explicit ReadBytes(std::string bytes) : m_bytes(std::move(bytes)) { m_view = m_bytes; }

private:
    std::string m_bytes;
};

} // namespace

std::shared_ptr<const TableBytes> TableBytes::ReadWhole(const std::filesystem::path& file)
{
    return std::make_shared<ReadBytes>(ReadListFileBytes(file));
}
