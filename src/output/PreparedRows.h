#pragma once
// Rows made into a receiver's own bytes on other threads, and handed to the receiver in order.

#include "output/RowSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Takes the cells of rows on a thread of its own and turns them into the bytes its receiver would write for them.
// OpenSheet and ShowSheet do nothing.
class RowPreparer : public RowSink
{
public:
    // Ends the row being written and appends the bytes of every row since the last call to out. The next row to
    // come is nextRow; rows between are not this preparer's.
    virtual void TakeRows(std::string& out, int32_t nextRow) = 0;
};

// A receiver whose rows stand alone as bytes, so that other threads can make them while it writes those before.
class PreparedRows
{
public:
    virtual ~PreparedRows() = default;
    // A preparer whose first row is firstRow; safe to call from any thread while the receiver is in use.
    virtual std::unique_ptr<RowPreparer> MakePreparer(int32_t firstRow) const = 0;
    // The bytes of the rows after those written so far up to lastRow, as a preparer made them. Throws what writing
    // throws; rows that do not come after those written throw too.
    virtual void PutPrepared(std::string_view bytes, int32_t lastRow) = 0;
};
