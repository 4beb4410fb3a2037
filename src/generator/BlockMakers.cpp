#include "generator/BlockMakers.h"

#include "generator/PersonBatch.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
// Persons per batch on the way between threads: small enough that the writer follows a block's maker closely,
// large enough that the threads seldom meet at the lock.
constexpr std::size_t BatchPersons = 2048;
// Batches of packed persons that may wait per block. Where the writing thread writes the rows itself, it is the
// slower side, and persons made further ahead would only wait in memory.
constexpr std::size_t MaxWaitingBatches = 4;

// What a thread hands over for consecutive persons: the persons packed, or, when the sink's rows are made on the
// threads that make the persons, the rows as the sink's bytes and only the last person packed.
struct Batch
{
    void Clear()
    {
        Persons.Clear();
        Rows.clear();
        Count = 0;
        LastRow = 0;
    }

    PersonBatch Persons;
    std::string Rows;
    int32_t Count = 0;   // persons made
    int32_t LastRow = 0; // the last row in Rows
};

// The blocks of a run made on threads of their own, each block whole by one thread from its own stream, and handed
// to the writing thread in person order, a batch at a time. A thread starts a block only while fewer than jobs
// blocks are ahead of the one being written, so that a long run keeps a bounded number of persons in memory: rows
// made on the threads wait by whole blocks, as the threads are the slower side, packed persons a few batches per
// block.
class BlockMakers
{
public:
    // With prepared, each thread makes the rows of its persons into the sink's bytes as well.
    BlockMakers(const Generator& generator, const RandomSource& origin, const PersonWriter& writer,
                const PreparedRows* prepared, int32_t jobs, int32_t firstMade, int32_t last)
        : m_generator(generator), m_origin(origin), m_writer(writer), m_prepared(prepared), m_firstMade(firstMade),
          m_last(last), m_blocks(static_cast<std::size_t>(jobs)), m_nextBlock(BlockOf(firstMade)),
          m_writingBlock(m_nextBlock), m_lastBlock(BlockOf(last))
    {
        try {
            for (int32_t j = 0; j < jobs; ++j)
                m_threads.emplace_back(&BlockMakers::Make, this);
        } catch (...) {
            Stop();
            throw;
        }
    }
    BlockMakers(const BlockMakers&) = delete;
    BlockMakers& operator=(const BlockMakers&) = delete;
    ~BlockMakers() { Stop(); }

    // The next batch in person order; null after the last person, or where a maker failed (Failure).
    std::unique_ptr<Batch> Next()
    {
        std::unique_lock lock(m_mutex);
        while (m_writingBlock <= m_lastBlock) {
            Block& block = SlotOf(m_writingBlock);
            m_made.wait(lock, [&] { return !block.Ready.empty() || block.Finished; });
            if (!block.Ready.empty()) {
                auto batch = std::move(block.Ready.front());
                block.Ready.pop_front();
                if (Bounded())
                    m_room.notify_all();
                return batch;
            }
            if (block.Error) {
                m_failure = block.Error;
                return nullptr;
            }
            block = Block{};
            ++m_writingBlock;
            m_room.notify_all();
        }
        return nullptr;
    }

    // What a maker threw at the person after the last batch, if it did.
    std::exception_ptr Failure() const { return m_failure; }

    // A written batch, for a maker to fill again.
    void GiveBack(std::unique_ptr<Batch> batch)
    {
        batch->Clear();
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(batch));
    }

private:
    struct Block
    {
        std::deque<std::unique_ptr<Batch>> Ready;
        bool Finished = false;
        std::exception_ptr Error;
    };

    Block& SlotOf(int64_t block) { return m_blocks[static_cast<std::size_t>(block) % m_blocks.size()]; }
    // Whether a block's batches wait a few at a time: where the writing thread writes the rows itself, it is the
    // slower side. Where the threads make the rows, they are, and whole blocks may wait.
    bool Bounded() const { return !m_prepared; }

    void Stop() noexcept
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_room.notify_all();
        for (auto& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

    std::unique_ptr<Batch> TakeSpare()
    {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty()) {
            auto batch = std::make_unique<Batch>();
            // Room for rows of a few hundred bytes, so that a batch does not grow by doubling when it is used again
            // for rows a little longer than its first ones; pages are taken only as they are written.
            if (m_prepared)
                batch->Rows.reserve(BatchPersons * 320);
            return batch;
        }
        auto batch = std::move(m_spare.back());
        m_spare.pop_back();
        return batch;
    }

    // Hands a full batch over, once there is room for it; false when the run is being stopped. A block's packed
    // persons wait for the writing thread to take those before them: it only waits for blocks before, whose makers
    // wait only for it too.
    bool Hand(Block& block, std::unique_ptr<Batch> batch)
    {
        {
            std::unique_lock lock(m_mutex);
            m_room.wait(lock, [&] { return m_stopping || !Bounded() || block.Ready.size() < MaxWaitingBatches; });
            if (m_stopping)
                return false;
            block.Ready.push_back(std::move(batch));
        }
        m_made.notify_one();
        return true;
    }

    // One thread's work: block after block until none is left or the run stops.
    void Make()
    {
        std::optional<Generator> maker;
        // One preparer for all the thread's blocks, so that its buffer is not made anew for each.
        std::unique_ptr<RowPreparer> rows;
        for (;;) {
            int64_t number = 0;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock, [&] {
                    return m_stopping || m_nextBlock > m_lastBlock ||
                           m_nextBlock < m_writingBlock + static_cast<int64_t>(m_blocks.size());
                });
                if (m_stopping || m_nextBlock > m_lastBlock)
                    return;
                number = m_nextBlock++;
            }
            // The slot's earlier block has been written and left, so no other thread touches it now.
            Block& block = SlotOf(number);
            bool handed = true;
            try {
                auto stream = m_origin.Split(number);
                if (maker)
                    maker->ExchangeRandomSource(std::move(stream));
                else
                    maker.emplace(m_generator, std::move(stream));
                const auto from = static_cast<int32_t>(std::max<int64_t>(m_firstMade, BlockStart(number)));
                const auto to = static_cast<int32_t>(std::min<int64_t>(m_last, BlockStart(number + 1) - 1));
                const int32_t first = m_writer.First();
                auto batch = TakeSpare();
                if (m_prepared && !rows)
                    rows = m_prepared->MakePreparer(m_writer.RowOf(std::max(from, first)));
                else if (rows)
                    rows->TakeRows(batch->Rows, m_writer.RowOf(std::max(from, first))); // nothing yet: a new start
                for (int32_t k = from;; ++k) {
                    maker->GeneratePerson(k);
                    if (!rows) {
                        batch->Persons.Add(maker->Person);
                    } else if (k >= first) {
                        WritePersonRow(*rows, m_writer.RowOf(k), maker->Person, m_writer.Ticks());
                        batch->LastRow = m_writer.RowOf(k);
                    }
                    ++batch->Count;
                    const bool full = batch->Count == static_cast<int32_t>(BatchPersons);
                    if (k == to || full) {
                        if (rows) {
                            // Persons before the part have no rows: the next row is that of the part's first.
                            rows->TakeRows(batch->Rows, m_writer.RowOf(std::max(k + 1, first)));
                            batch->Persons.Add(maker->Person);
                        }
                        handed = Hand(block, std::move(batch));
                        if (k == to || !handed)
                            break;
                        batch = TakeSpare();
                    }
                }
            } catch (...) {
                std::lock_guard lock(m_mutex);
                block.Error = std::current_exception();
            }
            {
                std::lock_guard lock(m_mutex);
                block.Finished = true;
            }
            m_made.notify_one();
            if (!handed)
                return;
        }
    }

    const Generator& m_generator;
    const RandomSource& m_origin;
    const PersonWriter& m_writer;
    const PreparedRows* m_prepared;
    const int32_t m_firstMade;
    const int32_t m_last;

    std::mutex m_mutex;
    std::condition_variable m_made; // a batch is ready or a block finished
    std::condition_variable m_room; // the writer took a batch or moved on to another block, or the run stops
    std::vector<Block> m_blocks;    // block b waits in slot b mod their number
    std::vector<std::unique_ptr<Batch>> m_spare;
    int64_t m_nextBlock;
    int64_t m_writingBlock;
    const int64_t m_lastBlock;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads;
};

} // namespace

void MakeOnThreads(Generator& generator, const PersonWriter& writer, PreparedRows* prepared, const RandomSource& origin,
                   int32_t jobs, int32_t firstMade, int32_t last)
{
    BlockMakers makers(generator, origin, writer, prepared, jobs, firstMade, last);
    int32_t k = firstMade;
    while (auto batch = makers.Next()) {
        if (!prepared) {
            const PersonBatch& persons = batch->Persons;
            for (std::size_t i = 0; i < persons.Size(); ++i, ++k) {
                writer.Begin(k);
                persons.Unpack(i, generator.Person);
                writer.Finish(k, generator.Person);
            }
        } else {
            for (int32_t i = 0; i < batch->Count; ++i, ++k)
                writer.Begin(k);
            if (!batch->Rows.empty())
                prepared->PutPrepared(batch->Rows, batch->LastRow);
            batch->Persons.Unpack(0, generator.Person);
        }
        makers.GiveBack(std::move(batch));
    }
    // A failed person ends the run as it would on one thread: after its bar position, before its row.
    if (const auto failure = makers.Failure()) {
        writer.Begin(k);
        std::rethrow_exception(failure);
    }
    // Work's last split is that of the last person's birth date, as if this thread had made it.
    Work.YearOf(generator.Person.BirthDate);
}
