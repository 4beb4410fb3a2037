#include "ui/WorkbookSink.h"

#include <stdexcept>

std::unique_ptr<RowSink> MakeWorkbookSink(WorkbookOpener&)
{
    throw std::runtime_error("This build has no xlsx writer");
}
