// For a build without the xlsx writer: the command line refuses xlsx before it starts a run.

#include "cli/XlsxOutput.h"

#include <stdexcept>

bool WritesXlsx()
{
    return false;
}

void RunIntoWorkbook(Generator&, const std::string&, const ColumnTicks&, const ProgressReceiver&, const RunOptions&)
{
    throw std::logic_error("this build writes no xlsx workbooks");
}
