#pragma once
// A keyed shuffle of the numbers 0 … n − 1 that needs no table: where any one number goes is worked out alone, in a
// few dozen instructions, so that the persons of a run can each be given a different one on any thread or machine.

#include <cstdint>

class KeyedPermutation
{
public:
    // Of no numbers.
    KeyedPermutation() = default;
    // Of 0 … size − 1, in an order fixed by key: another key, another order.
    KeyedPermutation(uint64_t size, uint64_t key);

    uint64_t Size() const { return m_size; }

    // Where x (below Size()) goes. A Feistel network over the fewest bits that hold every number is a shuffle of
    // all those bit patterns; one that lands at Size() or beyond is shuffled again until it lands below (cycle
    // walking), which keeps the shuffle one of 0 … Size() − 1. The patterns are fewer than twice the numbers, so a
    // number takes two passes through the network on average at most.
    uint64_t operator()(uint64_t x) const
    {
        if (m_size <= 1)
            return x;
        do
            x = Encipher(x);
        while (x >= m_size);
        return x;
    }

private:
    // Three rounds. Each hashes the low part with the round's key into the high part, then swaps them: the low
    // part becomes the high one. With an odd number of bits the two parts differ by one bit, and their widths swap
    // too, so the first and the third round split the bits alike and the second the other way.
    uint64_t Encipher(uint64_t x) const
    {
        x = Round(x, m_narrow, m_wide, m_keys[0]);
        x = Round(x, m_wide, m_narrow, m_keys[1]);
        return Round(x, m_narrow, m_wide, m_keys[2]);
    }

    // The bits of one part: how many, and their mask.
    struct Part
    {
        uint32_t Bits = 0;
        uint64_t Mask = 0;
    };

    static uint64_t Round(uint64_t x, const Part& low, const Part& high, uint64_t key)
    {
        const uint64_t right = x & low.Mask;
        return (right << high.Bits) | ((x >> low.Bits) ^ Mix(right, key, high.Bits));
    }

    // The top bits of a multiplication by an odd constant (Knuth's multiplicative hash): each depends on every bit
    // of the part and the key below it. One multiplication keeps a round short, which the next one waits for.
    static uint64_t Mix(uint64_t part, uint64_t key, uint32_t bits)
    {
        return ((part ^ key) * 0x9E3779B97F4A7C15u) >> (64 - bits);
    }

    uint64_t m_size = 0;
    Part m_narrow; // the low part of the first round
    Part m_wide;   // its high part, a bit wider with an odd number of bits
    uint64_t m_keys[3] = {};
};
