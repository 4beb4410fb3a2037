#include "generator/RunBlocks.h"

#include <memory>
#include <utility>

namespace {
// Lends the generator the streams of later blocks and gives it its own stream back however the run ends.
class OwnStream
{
public:
    explicit OwnStream(Generator& generator) : m_generator(generator) {}
    OwnStream(const OwnStream&) = delete;
    OwnStream& operator=(const OwnStream&) = delete;
    ~OwnStream()
    {
        if (m_own)
            m_generator.ExchangeRandomSource(std::move(m_own));
    }
    void Use(std::unique_ptr<RandomSource> block)
    {
        auto previous = m_generator.ExchangeRandomSource(std::move(block));
        if (!m_own)
            m_own = std::move(previous);
    }

private:
    Generator& m_generator;
    std::unique_ptr<RandomSource> m_own;
};
} // namespace

void MakeInTurn(Generator& generator, const PersonWriter& writer, const RandomSource* origin, int32_t firstMade,
                int32_t last)
{
    OwnStream own(generator);
    // The loop stops on its last person instead of stepping past it: the largest run's last bar position is the
    // largest 32-bit value, and one step more would overflow.
    for (int32_t k = firstMade;; ++k) {
        if (origin && k > 1 && (k - 1) % BlockPersons == 0)
            own.Use(origin->Split(BlockOf(k)));
        // The position moves before the person is made, so the bar is full when the last one is begun.
        writer.Begin(k);
        generator.GeneratePerson(k);
        writer.Finish(k, generator.Person);
        if (k == last)
            break;
    }
}
