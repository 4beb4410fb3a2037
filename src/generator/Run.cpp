#include "generator/Run.h"

#include "generator/BirthNumbers.h"
#include "generator/PersonBatch.h"
#include "output/PreparedRows.h"
#include "work/Work.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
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

// Where text last begins in row, as row.rfind(text) tells, comparing only where text's first and last characters
// stand: the library's rfind compares at every position, and every row of a threaded valid run is searched for two
// of its cells, which end a character or two before where the search begins.
std::size_t LastOf(std::string_view row, std::string_view text)
{
    if (text.empty() || text.size() > row.size())
        return row.rfind(text);
    const std::size_t last = text.size() - 1;
    for (std::size_t at = row.size() - text.size() + 1; at-- > 0;)
        if (row[at] == text[0] && row[at + last] == text[last] && row.substr(at, text.size()) == text)
            return at;
    return std::string_view::npos;
}

// Where the last "@" of an e-mail address stands, and the last dot of a web address. A valid person's addresses end
// in MailDomain and WebEnding, which hold no other: those ends are checked rather than searched for.
std::size_t LastAt(std::string_view mail)
{
    constexpr std::size_t end = MailDomain.size() + 1;
    if (mail.size() >= end && mail[mail.size() - end] == '@' &&
        mail.substr(mail.size() - MailDomain.size()) == MailDomain)
        return mail.size() - end;
    return mail.rfind('@');
}

std::size_t LastDot(std::string_view web)
{
    if (web.ends_with(WebEnding))
        return web.size() - WebEnding.size();
    return web.rfind('.');
}

// The catalogue index of the column of key.
std::size_t ColumnOfKey(std::string_view key)
{
    for (std::size_t column = 0; column < OutputColumns.size(); ++column)
        if (OutputColumns[column].Key == key)
            return column;
    throw std::logic_error("no column " + std::string(key));
}

// Where a person's e-mail and web address take the number of their name's bearer in the person's row: before the
// e-mail address's "@" and before the web address's last dot, each where its column is in the row.
struct NumberCuts
{
    static constexpr uint32_t NoCell = UINT32_MAX;
    uint32_t Mail = NoCell;
    uint32_t Web = NoCell;
    bool Found = false; // false where a cell of a column in the row is not in its bytes as it is
};

// The cuts of a row made of mail and web among other cells, each address where its column is ticked.
NumberCuts FindNumberCuts(std::string_view row, std::string_view mail, std::string_view web, bool mailTicked,
                          bool webTicked)
{
    NumberCuts cuts;
    if (row.size() >= NumberCuts::NoCell)
        return cuts;
    // The web address is the last column, the e-mail address the one before: neither holds the other. The web
    // address is looked for first, from the row's end, and the e-mail address before it, so that both are found
    // where the search begins.
    std::string_view before = row;
    if (webTicked) {
        const std::size_t cell = LastOf(row, web);
        if (cell == std::string_view::npos)
            return cuts;
        cuts.Web = static_cast<uint32_t>(cell + std::min(LastDot(web), web.size()));
        before = row.substr(0, cell);
    }
    if (mailTicked) {
        const std::size_t cell = LastOf(before, mail);
        if (cell == std::string_view::npos)
            return cuts;
        cuts.Mail = static_cast<uint32_t>(cell + std::min(LastAt(mail), mail.size()));
    }
    cuts.Found = true;
    return cuts;
}

int64_t BlockOf(int64_t k)
{
    return (k - 1) / BlockPersons;
}

int64_t BlockStart(int64_t block)
{
    return block * BlockPersons + 1;
}

// What every way of making a run's persons shares: the bar moves to k + 2, person k passes the stage, and from
// person first on its row k + rowShift is written.
class PersonWriter
{
public:
    PersonWriter(RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress, const PersonStage& stage,
                 int32_t first, int32_t rowShift)
        : m_sink(sink), m_ticks(ticks), m_progress(progress), m_stage(stage), m_first(first), m_rowShift(rowShift)
    {
    }
    void Begin(int32_t k) const
    {
        if (m_progress.SetPosition)
            m_progress.SetPosition(k + 2);
    }
    void Finish(int32_t k, TPerson& person) const
    {
        if (m_stage)
            m_stage(person);
        if (k >= m_first)
            WritePersonRow(m_sink, RowOf(k), person, m_ticks);
    }
    int32_t First() const { return m_first; }
    int32_t RowOf(int32_t k) const { return k + m_rowShift; }
    const ColumnTicks& Ticks() const { return m_ticks; }

private:
    RowSink& m_sink;
    const ColumnTicks& m_ticks;
    const ProgressReceiver& m_progress;
    const PersonStage& m_stage;
    int32_t m_first;
    int32_t m_rowShift;
};

// Lets the generator tell the run's registry of each person's birth number and e-mail address as they are drawn,
// for as long as the run's persons are made on the calling thread.
class RegistryAhead
{
public:
    RegistryAhead(Generator& generator, const ValidRegistry* registry) : m_generator(generator)
    {
        m_generator.Registry = registry;
    }
    RegistryAhead(const RegistryAhead&) = delete;
    RegistryAhead& operator=(const RegistryAhead&) = delete;
    ~RegistryAhead() { m_generator.Registry = nullptr; }

private:
    Generator& m_generator;
};

// The registry's stage for persons made on the calling thread: the person the generator has just made comes with
// its key, which need not be read back from its texts; any other person is read.
void ApplyMade(ValidRegistry& registry, const Generator& generator, TPerson& person)
{
    if (&person == &generator.Person && generator.MadeKey)
        registry.Apply(person, *generator.MadeKey);
    else
        registry.Apply(person);
}

// Gives the generator's valid persons the run's day for as long as the run lasts, and its own day back however the
// run ends.
class RunDay
{
public:
    RunDay(Generator& generator, const CalendarDate& day) : m_generator(generator), m_own(generator.ValidToday)
    {
        m_generator.ValidToday = day;
    }
    RunDay(const RunDay&) = delete;
    RunDay& operator=(const RunDay&) = delete;
    ~RunDay() { m_generator.ValidToday = m_own; }

private:
    Generator& m_generator;
    std::optional<CalendarDate> m_own;
};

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

// Persons firstMade … last on the calling thread, each just before its row. With an origin, each block after the
// first draws from its own stream; without one, every person comes from the generator's one stream.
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

// Persons a run on one thread makes before its registry takes the first of them. A person's wait for the registry's
// memory is spent mostly on the fetch itself, and the fetches of persons told one right after the other overlap.
constexpr int64_t MadeAhead = 16;

// MakeInTurn for a run whose only stage is its registry: a few persons at a time are made, their memory in the
// registry fetched all at once, and then each is applied and written in turn. The persons, their rows, the bar's
// positions and where a failure ends the run are those of MakeInTurn; the generator's Person is the last person, as
// the registry left it.
void MakeInGroups(Generator& generator, const PersonWriter& writer, const RandomSource* origin, int32_t firstMade,
                  int32_t last, ValidRegistry& registry)
{
    OwnStream own(generator);
    std::array<TPerson, MadeAhead> persons;
    std::array<ValidRegistry::Key, MadeAhead> keys;
    for (int64_t from = firstMade; from <= last; from += MadeAhead) {
        const int64_t to = std::min<int64_t>(last, from + MadeAhead - 1);
        // A person that cannot be made ends the run after the rows of those before it, as in turn.
        int64_t made = from;
        std::exception_ptr failure;
        try {
            for (; made <= to; ++made) {
                if (origin && made > 1 && (made - 1) % BlockPersons == 0)
                    own.Use(origin->Split(BlockOf(made)));
                const auto i = static_cast<std::size_t>(made - from);
                generator.GeneratePerson(static_cast<int32_t>(made), persons[i]);
                if (!generator.MadeKey)
                    throw std::logic_error("a valid person was made without its registry key");
                keys[i] = *generator.MadeKey;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        const auto count = static_cast<std::size_t>(made - from);
        for (std::size_t i = 0; i < count; ++i)
            registry.Expect(keys[i]);
        for (std::size_t i = 0; i < count; ++i) {
            const auto k = static_cast<int32_t>(from + static_cast<int64_t>(i));
            writer.Begin(k);
            registry.Apply(persons[i], keys[i]);
            writer.Finish(k, persons[i]);
        }
        if (failure) {
            writer.Begin(static_cast<int32_t>(made));
            std::rethrow_exception(failure);
        }
        if (to == last)
            generator.Person = persons[count - 1];
    }
}

// What a thread hands over for consecutive persons: the persons packed, or, when the sink's rows are made on the
// threads that make the persons, the rows as the sink's bytes and only the last person packed; where the rows are
// checked against a run's registry, what it reads of each person instead.
struct Batch
{
    void Clear()
    {
        Persons.Clear();
        Checked.clear();
        Rows.clear();
        RowEnds.clear();
        Count = 0;
        LastRow = 0;
    }

    PersonBatch Persons;
    // Where the rows are checked against a run's registry: what the registry reads of each person, where its draws
    // began, and where its row takes its bearer's number.
    struct CheckedPerson
    {
        ValidRegistry::Key Key;
        pcg32 Start;
        NumberCuts Cuts;
    };
    std::vector<CheckedPerson> Checked;
    std::string Rows;
    // With rows checked on the writing thread: where each person's row ends in Rows, the row of a person without
    // one being empty.
    std::vector<std::size_t> RowEnds;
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
    // With prepared, each thread makes the rows of its persons into the sink's bytes as well; with packEach too, it
    // also packs every person and marks where each row ends, for the writing thread to check.
    BlockMakers(const Generator& generator, const RandomSource& origin, const PersonWriter& writer,
                const PreparedRows* prepared, bool packEach, int32_t jobs, int32_t firstMade, int32_t last)
        : m_generator(generator), m_origin(origin), m_writer(writer), m_prepared(prepared), m_packEach(packEach),
          m_mailTicked(writer.Ticks()[ColumnOfKey("email")]), m_webTicked(writer.Ticks()[ColumnOfKey("web")]),
          m_firstMade(firstMade), m_last(last), m_blocks(static_cast<std::size_t>(jobs)),
          m_nextBlock(BlockOf(firstMade)), m_writingBlock(m_nextBlock), m_lastBlock(BlockOf(last))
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
                    // Only a PCG stream, which every block's is, can tell where a person's draws begin.
                    pcg32 start;
                    if (m_packEach) {
                        const pcg32* position = maker->StreamPosition();
                        if (!position)
                            throw std::logic_error("checked rows need a stream that tells where it stands");
                        start = *position;
                    }
                    maker->GeneratePerson(k);
                    if (!rows) {
                        batch->Persons.Add(maker->Person);
                    } else if (k >= first) {
                        WritePersonRow(*rows, m_writer.RowOf(k), maker->Person, m_writer.Ticks());
                        batch->LastRow = m_writer.RowOf(k);
                    }
                    if (rows && m_packEach) {
                        // The batch's rows so far, taken into the batch at its end.
                        const std::string_view made = rows->EndRow();
                        const TPerson& person = maker->Person;
                        NumberCuts cuts;
                        if (k >= first) {
                            const std::size_t begin = batch->RowEnds.empty() ? 0 : batch->RowEnds.back();
                            cuts = FindNumberCuts(made.substr(begin), person.EmailAddress, person.WebAddress,
                                                  m_mailTicked, m_webTicked);
                        }
                        if (!maker->MadeKey)
                            throw std::logic_error("a valid person was made without its registry key");
                        batch->Checked.push_back({*maker->MadeKey, start, cuts});
                        batch->RowEnds.push_back(made.size());
                    }
                    ++batch->Count;
                    const bool full = batch->Count == static_cast<int32_t>(BatchPersons);
                    if (k == to || full) {
                        if (rows) {
                            // Persons before the part have no rows: the next row is that of the part's first.
                            rows->TakeRows(batch->Rows, m_writer.RowOf(std::max(k + 1, first)));
                            if (!m_packEach)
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
    const bool m_packEach;
    const bool m_mailTicked;
    const bool m_webTicked;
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

// How many persons ahead of the one it applies the registry is told of, so that its reads from memory overlap.
constexpr std::size_t Ahead = 8;
// Persons whose rows the writing thread checks at once. A larger group keeps its batches from being filled again:
// groups of a whole block of 65,536 persons kept three times the memory in use, and a million persons on two threads
// took a quarter more time, most of it the system's in giving out fresh pages.
constexpr std::size_t GroupPersons = 4096;

template <typename Persons> void ExpectFirst(const ValidRegistry& registry, const Persons& persons)
{
    for (std::size_t i = 0; i < std::min(Ahead, persons.Size()); ++i)
        registry.Expect(persons.BirthNumberOf(i), persons.EmailAddressOf(i));
}

template <typename Persons> void ExpectAhead(const ValidRegistry& registry, const Persons& persons, std::size_t i)
{
    if (i + Ahead < persons.Size())
        registry.Expect(persons.BirthNumberOf(i + Ahead), persons.EmailAddressOf(i + Ahead));
}

// Rows that the threads made before the run's registry saw their persons, put right on the writing thread in person
// order. A row whose person the registry left alone goes as it is; one whose e-mail and web address only got their
// number gets it in both cells, and one whose birth number only got another serial gets it in its cell; any other
// is made anew here, from its person made again.
class CheckedRows
{
public:
    CheckedRows(Generator& generator, PreparedRows& prepared, const PersonWriter& writer, ValidRegistry& registry)
        : m_generator(generator), m_prepared(prepared), m_writer(writer), m_registry(registry),
          m_numberTicked(writer.Ticks()[ColumnOfKey("birth-number")]),
          m_addressTicked(writer.Ticks()[ColumnOfKey("email")] || writer.Ticks()[ColumnOfKey("web")])
    {
        // The cells of a row up to the birth number's.
        for (std::size_t column = 0; column <= ColumnOfKey("birth-number"); ++column)
            m_headTicks[column] = writer.Ticks()[column];
    }

    // Every person of batch, the first being person k, made again and through the registry one by one, and the rows
    // of those in the part to the sink. Leaves k after the batch's last person, and Person holding that person; a
    // person the registry refuses ends the batch after the rows before it.
    void Put(const Batch& batch, int32_t& k)
    {
        PutEach(batch, k, [&](std::size_t i, std::string_view, bool whole) {
            TPerson& person = MadeAgain(batch, i, k);
            m_numberBefore = person.BirthNumber;
            const std::size_t mailBefore = person.EmailAddress.size();
            m_registry.Apply(person);
            if (whole)
                m_generator.Person = person;
            if (k < m_writer.First())
                return false;
            // A person keeps its birth date, age and title as long as it keeps its birth number, and its addresses
            // change only by taking a number.
            if (person.BirthNumber == m_numberBefore && person.EmailAddress.size() == mailBefore)
                return true;
            PutMadeRow(person, k);
            return false;
        });
    }

    // The batches of group, each as Put would put it, the first person being person k. The registry works out the
    // whole group at once from the keys the threads worked out, where it can: it fetches its tables' memory ahead
    // then, as nobody waits for a person's changes.
    void PutGroup(const std::vector<std::unique_ptr<Batch>>& group, int32_t& k)
    {
        m_keys.clear();
        for (const auto& batch : group)
            for (const Batch::CheckedPerson& person : batch->Checked)
                m_keys.push_back(person.Key);
        if (!m_registry.ApplyGroup(m_keys, m_verdicts)) {
            for (const auto& batch : group)
                Put(*batch, k);
            return;
        }
        std::size_t verdict = 0;
        for (const auto& batch : group)
            PutJudged(*batch, k, verdict);
    }

private:
    // As Put, with each person's verdict from the group's, from verdict on, instead of the registry itself. Only the
    // batch's last person is made again, for Person, and those whose rows cannot be put right in place.
    void PutJudged(const Batch& batch, int32_t& k, std::size_t& verdict)
    {
        PutEach(batch, k, [&](std::size_t i, std::string_view row, bool whole) {
            const ValidRegistry::Verdict& judged = m_verdicts[verdict++];
            if (whole) {
                m_generator.Person = MadeAgain(batch, i, k);
                ValidRegistry::Impose(m_generator.Person, judged);
            }
            if (k < m_writer.First())
                return false;
            const bool newSerial = judged.Serial >= 0 && m_numberTicked;
            const bool numbered = judged.Bearer >= 2 && m_addressTicked;
            if (!newSerial && !numbered)
                return true;
            const Batch::CheckedPerson& person = batch.Checked[i];
            std::ptrdiff_t shift = 0;
            if (newSerial) {
                if (!PutNewSerial(row, person.Key, judged.Serial, k))
                    return Remade(batch, i, judged, whole, k);
                if (!numbered) {
                    m_out.append(m_reheaded);
                    return false;
                }
                // The cells after the birth number's move with the head's new length.
                shift = static_cast<std::ptrdiff_t>(m_reheaded.size()) - static_cast<std::ptrdiff_t>(row.size());
                row = m_reheaded;
            }
            char digits[24];
            const auto [digitsEnd, error] = std::to_chars(std::begin(digits), std::end(digits), judged.Bearer);
            if (error != std::errc{} || !person.Cuts.Found)
                return Remade(batch, i, judged, whole, k);
            PutNumbered(row, person.Cuts, shift,
                        std::string_view(digits, static_cast<std::size_t>(digitsEnd - digits)));
            return false;
        });
    }

    // Person i of batch, person k, in the part, whose row could not be put right in place: its row made anew, of
    // the person made again and judged.
    bool Remade(const Batch& batch, std::size_t i, const ValidRegistry::Verdict& judged, bool whole, int32_t k)
    {
        if (whole) {
            PutMadeRow(m_generator.Person, k);
            return false;
        }
        TPerson& person = MadeAgain(batch, i, k);
        ValidRegistry::Impose(person, judged);
        PutMadeRow(person, k);
        return false;
    }

    // Into m_reheaded, row with the birth number's cell (and the cells before it, which stay the same) made anew
    // for the serial; false where the row does not begin with those cells as they were. Both heads are made by a
    // preparer of the sink's own, so that only the bytes between their first and last difference are replaced.
    bool PutNewSerial(std::string_view row, const ValidRegistry::Key& key, int32_t serial, int32_t k)
    {
        m_head.PersonalNumber = k;
        WriteBirthNumber(m_head.BirthNumber, ValidRegistry::PrefixOfPlace(key.Place), key.Serial, key.NineDigits);
        MakeHead(m_oldHead);
        ValidRegistry::Impose(m_head, {serial, 1});
        MakeHead(m_newHead);
        const std::string_view before = m_oldHead;
        const std::string_view after = m_newHead;
        const std::size_t shorter = std::min(before.size(), after.size());
        std::size_t same = 0;
        while (same < shorter && before[same] == after[same])
            ++same;
        std::size_t sameEnd = 0;
        while (sameEnd < shorter - same && before[before.size() - 1 - sameEnd] == after[after.size() - 1 - sameEnd])
            ++sameEnd;
        const std::string_view was = before.substr(0, before.size() - sameEnd);
        if (!row.starts_with(was))
            return false;
        m_reheaded.assign(after.substr(0, after.size() - sameEnd));
        m_reheaded.append(row.substr(was.size()));
        return true;
    }

    // The row of m_head's cells up to its birth number's, as the sink makes it, into head.
    void MakeHead(std::string& head)
    {
        if (!m_headRows || m_headRow >= MaxPersonCount) {
            m_headRows = m_prepared.MakePreparer(1);
            m_headRow = 1;
        }
        head.clear();
        WritePersonRow(*m_headRows, m_headRow, m_head, m_headTicks);
        m_headRows->TakeRows(head, m_headRow + 1);
        ++m_headRow;
    }

    // Person k and the batch's persons after it, each begun on the bar and given to putPerson with its index in the
    // batch, its row as the thread made it and whether it is the batch's last. putPerson returns true where that
    // row stands as it is, and otherwise appends the person's row, when it is in the part, to m_out. The rows reach
    // the sink in few large pieces: standing rows go straight from the batch where many follow each other, and
    // fewer are copied in among the rows made here, so that no row is copied twice. The rows put reach the sink
    // even where a person throws.
    template <typename PutPerson> void PutEach(const Batch& batch, int32_t& k, PutPerson putPerson)
    {
        // Standing rows that take fewer bytes than this are copied among the made ones.
        constexpr std::size_t StandAlone = std::size_t{64} << 10;
        const std::size_t size = batch.Checked.size();
        const std::string_view rows = batch.Rows;
        // Rows not yet put: first those in m_out, up to row madeLast, then the standing rows[keptBegin, keptEnd)
        // up to row keptLast.
        std::size_t keptBegin = 0;
        std::size_t keptEnd = 0;
        int32_t keptLast = 0;
        int32_t madeLast = 0;
        const auto putAll = [&] {
            if (!m_out.empty())
                m_prepared.PutPrepared(m_out, madeLast);
            m_out.clear();
            if (keptEnd > keptBegin)
                m_prepared.PutPrepared(rows.substr(keptBegin, keptEnd - keptBegin), keptLast);
            keptBegin = keptEnd;
        };
        m_out.clear();
        try {
            std::size_t begin = 0;
            for (std::size_t i = 0; i < size; ++i, ++k) {
                m_writer.Begin(k);
                const std::size_t end = batch.RowEnds[i];
                const std::size_t made = m_out.size();
                if (putPerson(i, rows.substr(begin, end - begin), i + 1 == size)) {
                    if (keptEnd != begin)
                        keptBegin = begin;
                    keptEnd = end;
                    keptLast = m_writer.RowOf(k);
                } else if (m_out.size() > made) {
                    // The standing rows before come before this person's row.
                    if (keptEnd > keptBegin) {
                        const std::string_view kept = rows.substr(keptBegin, keptEnd - keptBegin);
                        if (kept.size() < StandAlone) {
                            m_out.insert(made, kept);
                        } else {
                            if (made > 0)
                                m_prepared.PutPrepared(std::string_view(m_out).substr(0, made), madeLast);
                            m_prepared.PutPrepared(kept, keptLast);
                            m_out.erase(0, made);
                        }
                        keptBegin = keptEnd;
                    }
                    madeLast = m_writer.RowOf(k);
                }
                begin = end;
            }
        } catch (...) {
            putAll();
            throw;
        }
        putAll();
    }

    // Person i of batch, person k, made again whole from where its draws began, as its thread made it.
    TPerson& MadeAgain(const Batch& batch, std::size_t i, int32_t k)
    {
        if (!m_again)
            m_again.emplace(m_generator, std::make_unique<PcgRandom>(0));
        const Batch::CheckedPerson& made = batch.Checked[i];
        m_again->ResumeStream(made.Start);
        m_again->GeneratePerson(k);
        TPerson& person = m_again->Person;
        // The registry judged the person by its key; a person made otherwise than before would break its word.
        if (ValidRegistry::KeyOf(person.BirthNumber, person.EmailAddress) != made.Key)
            throw std::logic_error("person " + std::to_string(k) + " made again is not the person made before");
        return person;
    }

    // The row of person, person k, made anew into m_out.
    void PutMadeRow(const TPerson& person, int32_t k)
    {
        const int32_t rowNumber = m_writer.RowOf(k);
        if (m_preparer)
            m_preparer->TakeRows(m_out, rowNumber);
        else
            m_preparer = m_prepared.MakePreparer(rowNumber);
        WritePersonRow(*m_preparer, rowNumber, person, m_writer.Ticks());
        m_preparer->TakeRows(m_out, rowNumber + 1);
    }

    // row, whose cells after the birth number's lie shift bytes from where the thread made them, with number put
    // into its e-mail and web address at cuts, appended to m_out.
    void PutNumbered(std::string_view row, const NumberCuts& cuts, std::ptrdiff_t shift, std::string_view number)
    {
        std::size_t from = 0;
        for (const uint32_t cut : {cuts.Mail, cuts.Web}) {
            if (cut == NumberCuts::NoCell)
                continue;
            const auto at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(cut) + shift);
            m_out.append(row.substr(from, at - from));
            m_out.append(number);
            from = at;
        }
        m_out.append(row.substr(from));
    }

    Generator& m_generator;
    PreparedRows& m_prepared;
    const PersonWriter& m_writer;
    ValidRegistry& m_registry;
    const bool m_numberTicked;
    const bool m_addressTicked; // the e-mail or the web address column
    ColumnTicks m_headTicks;
    TPerson m_head; // the cells of a row up to its birth number's
    std::unique_ptr<RowPreparer> m_headRows;
    int32_t m_headRow = 0;
    std::string m_oldHead;
    std::string m_newHead;
    std::string m_reheaded;
    std::string m_numberBefore;
    std::optional<Generator> m_again; // makes persons again whose rows are made anew
    std::unique_ptr<RowPreparer> m_preparer;
    std::string m_out;
    std::vector<ValidRegistry::Key> m_keys;
    std::vector<ValidRegistry::Verdict> m_verdicts;
};

// Persons firstMade … last made on jobs threads and written by the calling thread in order; with prepared, the
// threads make the rows too and the calling thread hands their bytes on, passing each person through the registry
// first where there is one. The generator's own stream stays where the pools left it: the first block draws from a
// copy of it.
void MakeOnThreads(Generator& generator, const PersonWriter& writer, PreparedRows* prepared, const RandomSource& origin,
                   int32_t jobs, int32_t firstMade, int32_t last, ValidRegistry* registry)
{
    BlockMakers makers(generator, origin, writer, prepared, prepared && registry, jobs, firstMade, last);
    std::optional<CheckedRows> checked;
    if (prepared && registry)
        checked.emplace(generator, *prepared, writer, *registry);
    int32_t k = firstMade;
    // Checked rows wait for a group of persons, which the registry works out at once.
    std::vector<std::unique_ptr<Batch>> group;
    std::size_t grouped = 0;
    const auto putGroup = [&] {
        checked->PutGroup(group, k);
        for (auto& batch : group)
            makers.GiveBack(std::move(batch));
        group.clear();
        grouped = 0;
    };
    while (auto batch = makers.Next()) {
        if (checked) {
            grouped += batch->Checked.size();
            group.push_back(std::move(batch));
            if (grouped >= GroupPersons)
                putGroup();
            continue;
        }
        if (!prepared) {
            const PersonBatch& persons = batch->Persons;
            if (registry)
                ExpectFirst(*registry, persons);
            for (std::size_t i = 0; i < persons.Size(); ++i, ++k) {
                if (registry)
                    ExpectAhead(*registry, persons, i);
                writer.Begin(k);
                batch->Persons.Unpack(i, generator.Person);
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
    if (!group.empty())
        putGroup();
    // A failed person ends the run as it would on one thread: after its bar position, before its row.
    if (const auto failure = makers.Failure()) {
        writer.Begin(k);
        std::rethrow_exception(failure);
    }
    // Work's last split is that of the last person's birth date, as if this thread had made it.
    Work.YearOf(generator.Person.BirthDate);
}
} // namespace

PersonRange ShardPersons(int64_t persons, RunShard shard)
{
    if (shard.Count < 1 || shard.Index < 1 || shard.Index > shard.Count)
        throw std::invalid_argument("part " + std::to_string(shard.Index) + " of " + std::to_string(shard.Count) +
                                    " does not exist");
    persons = std::max<int64_t>(persons, 0);
    return {(shard.Index - 1) * persons / shard.Count + 1, shard.Index * persons / shard.Count};
}

void DrawPools(Generator& generator)
{
    TGenSettings& settings = generator.Settings;
    const TRefLists& lists = generator.Lists;
    for (int32_t size : {settings.PostalPoolSize, settings.StreetPoolSize})
        if (size > Generator::PoolCapacity)
            throw std::invalid_argument("pool size " + std::to_string(size) + " is above the pool capacity " +
                                        std::to_string(Generator::PoolCapacity));
    // The lowered sizes stay in the settings for later runs, until the spin field sets them again.
    if (lists.PostalCount < settings.PostalPoolSize)
        settings.PostalPoolSize = lists.PostalCount;
    for (int32_t j = 1; j <= settings.PostalPoolSize; ++j)
        generator.PostalPool[j] = generator.Random(lists.PostalCount) + 1;
    if (lists.StreetCount < settings.StreetPoolSize)
        settings.StreetPoolSize = lists.StreetCount;
    for (int32_t j = 1; j <= settings.StreetPoolSize; ++j)
        generator.StreetPool[j] = generator.Random(lists.StreetCount) + 1;
    // The valid profile's homes of the pool's entries, which the lists may hold anew since they were last looked up.
    generator.BindValidFacts();
}

void WritePersons(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress,
                  int32_t first, int32_t last, ValidRegistry* registry)
{
    if (first < 1 || last > MaxPersonCount + 1)
        throw std::invalid_argument("persons " + std::to_string(first) + " to " + std::to_string(last) +
                                    " lie outside 1 to " + std::to_string(MaxPersonCount + 1));
    if (first > last)
        return;
    // A key left from an earlier run's last person is not that of any person of this one.
    generator.MadeKey.reset();
    const PersonStage stage =
        registry ? PersonStage([registry, &generator](TPerson& person) { ApplyMade(*registry, generator, person); })
                 : PersonStage{};
    const RegistryAhead ahead(generator, registry);
    MakeInTurn(generator, PersonWriter(sink, ticks, progress, stage, first, 1), nullptr, first, last);
}

void RunGeneration(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress,
                   const RunOptions& options)
{
    // Row numbers and bar positions are 32-bit: the last row is PersonCount + 2, the last position PersonCount + 3.
    if (generator.Settings.PersonCount > MaxPersonCount)
        throw std::invalid_argument("too many persons: " + std::to_string(generator.Settings.PersonCount));
    if (options.Jobs < 1)
        throw std::invalid_argument("a run needs at least one thread, not " + std::to_string(options.Jobs));
    const PersonRange part = ShardPersons(int64_t{generator.Settings.PersonCount} + 1, options.Shard);
    // A key left from an earlier run's last person is not that of any person of this one, such as one unpacked
    // from the threads into Person.
    generator.MadeKey.reset();
    // The registry refuses a run its birth numbers cannot hold before anything is written. It is the first stage
    // every person passes, in person order, whichever thread made it.
    std::optional<ValidRegistry> registry;
    std::optional<RunDay> day;
    RunOptions run = options;
    if (generator.ValidPersons) {
        // The registry and every person count to one day, even where the run goes on past midnight.
        const CalendarDate today = generator.ValidToday ? *generator.ValidToday : TodayDate();
        registry.emplace(generator.Settings, today);
        day.emplace(generator, today);
        run.Stage = [&registry, &generator, outer = options.Stage](TPerson& person) {
            ApplyMade(*registry, generator, person);
            if (outer)
                outer(person);
        };
    }
    sink.OpenSheet();
    WriteHeaderRow(sink, ticks);
    DrawPools(generator);

    if (part.First <= part.Last) {
        const auto first = static_cast<int32_t>(part.First);
        const auto last = static_cast<int32_t>(part.Last);
        // Taken before the first person, so that every block's stream is fixed by the seed and the pools alone.
        const std::unique_ptr<RandomSource> origin = generator.SplitRandom(0);
        // A part begins at the start of its first block, which has a stream of its own; a stage must see every
        // person of the run before the part; one stream for all has to be drawn from the start.
        const auto firstMade = run.Stage || !origin ? 1 : static_cast<int32_t>(BlockStart(BlockOf(first)));
        if (progress.SetRange)
            progress.SetRange(firstMade + 2, last + 2, firstMade + 2);
        // A part's rows follow its header, whatever the number of its first person.
        const PersonWriter writer(sink, ticks, progress, run.Stage, first, 2 - first);
        // Rows that stand alone are made on the threads too, unless a stage other than the registry must see each
        // person first; the registry's changes are put into them on this thread.
        ValidRegistry* ahead = registry ? &*registry : nullptr;
        PreparedRows* prepared = run.Stage && !(ahead && !options.Stage) ? nullptr : dynamic_cast<PreparedRows*>(&sink);
        if (run.Jobs > 1 && origin) {
            MakeOnThreads(generator, writer, prepared, *origin, run.Jobs, firstMade, last, ahead);
        } else if (ahead && !options.Stage) {
            // The registry is applied there, before each row is written, and not as the writer's stage.
            const PersonStage none;
            const PersonWriter plain(sink, ticks, progress, none, first, 2 - first);
            MakeInGroups(generator, plain, origin.get(), firstMade, last, *ahead);
        } else {
            const RegistryAhead told(generator, ahead);
            MakeInTurn(generator, writer, origin.get(), firstMade, last);
        }
    }
    sink.ShowSheet();
}
