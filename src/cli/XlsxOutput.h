#pragma once
// The command line's xlsx workbook, apart from the rest so that a build without the xlsx writer (the Windows one,
// which has no libdeflate) links a refusal in its place and writes CSV only.

#include "generator/Generator.h"
#include "generator/Run.h"
#include "output/OutputColumns.h"

#include <string>

// Whether this build writes xlsx workbooks.
bool WritesXlsx();

// The run into a workbook that reaches path only when complete. Throws what the run and the writer throw; in a
// build without xlsx it throws std::logic_error, as the caller asks WritesXlsx first.
void RunIntoWorkbook(Generator& generator, const std::string& path, const ColumnTicks& ticks,
                     const ProgressReceiver& progress, const RunOptions& options);
