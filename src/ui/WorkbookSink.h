#pragma once
// The row receiver of a window run: an xlsx workbook in a run folder of its own (RunFolders.h), opened for the user
// at the end.

#include "output/RowSink.h"
#include "ui/WorkbookOpener.h"

#include <memory>

// ShowSheet finishes the workbook and hands it to opener; when opener cannot start anything for it, ShowSheet
// throws a std::runtime_error that names the file, which stays where it is for the user to open by hand.
std::unique_ptr<RowSink> MakeWorkbookSink(WorkbookOpener& opener);
