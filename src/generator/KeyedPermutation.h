#pragma once
// A keyed shuffle of the numbers 0 … n − 1 that needs no table: where any one number goes is worked out alone, in a
// few dozen instructions, so that the persons of a run can each be given a different one on any thread or machine.

#include <cstdint>

// SplitMix64's step: from one key, a sequence of keys that share no visible pattern, for the rounds of a shuffle
// and for the several shuffles of a run.
uint64_t NextKey(uint64_t& state);

class KeyedPermutation
{
public:
    // Of no numbers.
    KeyedPermutation() = default;
    // Of 0 … size − 1, in an order fixed by key: another key, another order.
    KeyedPermutation(uint64_t size, uint64_t key);

    uint64_t Size() const { return m_size; }

    // Where x (below Size()) goes. A number is split into a high part below m_high and a low part of m_lowBits
    // bits, and three Feistel rounds shuffle all such pairs: each round adds a hash of one part to the other, the
    // low part modulo its bits, the high part modulo m_high. The pairs are fewer than Size() + 2^m_lowBits, so the
    // rare one that lands at Size() or beyond is shuffled again until it lands below (cycle walking), which keeps
    // the shuffle one of 0 … Size() − 1.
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
    uint64_t Encipher(uint64_t x) const
    {
        uint64_t high = x >> m_lowBits;
        uint64_t low = x & m_lowMask;
        high = AddHigh(high, Mix(low, m_keys[0]));
        low ^= Mix(high, m_keys[1]) >> (64 - m_lowBits);
        high = AddHigh(high, Mix(low, m_keys[2]));
        return high << m_lowBits | low;
    }

    // high + a hash modulo m_high, the hash's top 32 bits scaled to 0 … m_high − 1 without a division.
    uint64_t AddHigh(uint64_t high, uint64_t hash) const
    {
        const uint64_t sum = high + (((hash >> 32) * m_high) >> 32);
        return sum >= m_high ? sum - m_high : sum;
    }

    // Two multiplications by odd constants with a fold between: every bit of the part and the key reaches every top
    // bit. One alone (Knuth's multiplicative hash) spreads consecutive parts too evenly, in a pattern the next
    // round carries on.
    static uint64_t Mix(uint64_t part, uint64_t key)
    {
        uint64_t h = (part ^ key) * 0x9E3779B97F4A7C15u;
        h ^= h >> 32;
        return h * 0xD6E8FEB86659FD93u;
    }

    uint64_t m_size = 0;
    uint32_t m_lowBits = 1;
    uint64_t m_lowMask = 1;
    uint64_t m_high = 1; // the high parts: Size() divided by 2^m_lowBits, rounded up
    uint64_t m_keys[3] = {};
};
