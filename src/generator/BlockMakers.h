#pragma once
// A run's persons made on several threads, a block each at a time, and written in person order by the calling
// thread.

#include "generator/Generator.h"
#include "generator/RunBlocks.h"
#include "output/PreparedRows.h"

#include <cstdint>

// Persons firstMade … last made on jobs threads and written by the calling thread in order; with prepared, the
// threads make the rows too and the calling thread hands their bytes on. Each block draws from origin's stream of
// its number. Afterwards the generator's Person is the last person made. A person that cannot be made ends the run
// after the rows of those before it, with the bar on its position.
void MakeOnThreads(Generator& generator, const PersonWriter& writer, PreparedRows* prepared, const RandomSource& origin,
                   int32_t jobs, int32_t firstMade, int32_t last);
