#pragma once
// Height and weight as they go with age and sex: Czech growth references for children, adult distributions by age
// band for adults. Draw-free; the generator draws the deviations.

#include <cstdint>

// The middle (median) and spread (one standard deviation) of height in cm and weight in kg.
struct BodyReference
{
    double Height;
    double HeightSpread;
    double Weight;
    double WeightSpread;
};

// For completed years age (negative counts as 0, beyond the table as the oldest band) and sex 'M' or 'Z': an entry
// of a table that lasts as long as the program. The caller reads it where it is: a copy, made with wider writes than
// the reads of its numbers, made each read wait.
const BodyReference& BodyReferenceFor(int32_t age, char sex);

// The height deviation standard deviations away from the middle, rounded, within the window's outer height limits.
int32_t BodyHeight(const BodyReference& reference, double deviation);
// The weight for that height: the middle scaled by the square of height over the middle height, so that the tall are
// heavier, then deviation standard deviations away; rounded, within the window's outer weight limits.
int32_t BodyWeight(const BodyReference& reference, int32_t height, double deviation);
