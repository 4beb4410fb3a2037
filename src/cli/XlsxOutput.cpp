/*
 * Runs the generation into an xlsx sink; handOff is declared before the sink and so is destroyed
 * after it.
 */
#include "cli/XlsxOutput.h"

#include "output/XlsxRowSink.h"

bool WritesXlsx()
{
    return true;
}

void RunIntoWorkbook(Generator& generator, const std::string& path, const ColumnTicks& ticks,
                     const ProgressReceiver& progress, const RunOptions& options)
{
    MoveToPath handOff(path);
    XlsxRowSink sink(handOff);
    RunGeneration(generator, sink, ticks, progress, options);
}
