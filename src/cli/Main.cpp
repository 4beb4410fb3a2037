// generace-cli: the window's run from the command line, into an xlsx workbook or CSV.

#include "cli/CheckLists.h"
#include "lists/DefaultLists.h"
#include "cli/Interruptions.h"
#include "cli/ProgressBar.h"
#include "cli/StandardOutput.h"
#include "cli/XlsxOutput.h"
#include "generator/GenSettings.h"
#include "generator/Generator.h"
#include "generator/Run.h"
#include "lists/RefLists.h"
#include "lists/ValidTables.h"
#include "output/CsvRowSink.h"
#include "output/OutputColumns.h"
#include "output/OutputFile.h"
#include "output/XlsxRowSink.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {
constexpr const char* Program = "generace-cli";
// Exit status for a refused command line, whether CLI11 or a UsageError refuses it; Failed is for
// an accepted one that goes wrong later.
constexpr int BadOptions = 2;
constexpr int Failed = 1;

// A sheet's first row is the header.
constexpr int64_t MaxXlsxPersons = XlsxRowSink::MaxRows - 1;
// The run counts to PersonCount + 3 = persons + 2 in 32 bits.
constexpr int64_t MaxCsvPersons = std::numeric_limits<int32_t>::max() - 2;
// Each thread beyond the first keeps about one block of persons waiting in memory.
constexpr int64_t MaxJobs = 256;

// A bad option: exit status 2, nothing written.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::string Quote(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Takes the text only if from_chars consumes all of it, so "12x", " 12", "+12" and a number beyond
// 64 bits give nothing. A leading minus is read ("-5" gives -5), which leaves the range check to
// the caller.
std::optional<int64_t> ReadWholeNumber(std::string_view text)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::string DescribeRange(int64_t minimum, int64_t maximum)
{
    return "from " + std::to_string(minimum) + " to " + std::to_string(maximum);
}

// The one or two settings that a command-line option sets, from the window's table.
struct SettingOption
{
    // Option and Fields refer to entries of SettingFields rather than copying them, so that table
    // must outlive this object.
    std::string_view Option;
    std::vector<const SettingField*> Fields; // one, or FROM and TO
    std::string Text;                        // as given; empty when not given
};

// Groups the rows of SettingFields by their option name, in the order in which each name first
// appears. Two rows with one name become a single FROM-TO option.
std::vector<SettingOption> ListSettingOptions()
{
    std::vector<SettingOption> options;
    for (const auto& field : SettingFields) {
        // The count has its own rule: the command line writes exactly N persons and is not bound to the window.
        if (field.CliOption == "--count")
            continue;
        // Looks for an entry an earlier row has made for this option: the first row creates it,
        // the second one joins it.
        auto same = std::find_if(options.begin(), options.end(),
                                 [&](const SettingOption& o) { return o.Option == field.CliOption; });
        if (same == options.end())
            options.push_back({field.CliOption, {&field}, {}});
        else
            same->Fields.push_back(&field);
    }
    // A pair is FROM-TO whatever order the table keeps its two fields in.
    for (auto& o : options)
        if (o.Fields.size() == 2 && o.Fields[0]->Name.ends_with("To"))
            std::swap(o.Fields[0], o.Fields[1]);
    return options;
}

// Builds the help text of one option. For a pair it counts on Fields[0] being FROM, the order
// ListSettingOptions leaves.
std::string Describe(const SettingOption& o)
{
    if (o.Fields.size() == 1) {
        const auto& f = *o.Fields[0];
        return DescribeRange(f.Minimum, f.Maximum) + " (default " + std::to_string(f.Default) + ")";
    }
    const auto& from = *o.Fields[0];
    const auto& to = *o.Fields[1];
    return "FROM " + DescribeRange(from.Minimum, from.Maximum) + ", TO " + DescribeRange(to.Minimum, to.Maximum) +
           " (default " + std::to_string(from.Default) + "-" + std::to_string(to.Default) + ")";
}

// Parses the text and checks it against the table's limits before anything is stored, so a refused
// option changes no setting. The text must not be empty; Generate skips the options that were not
// given.
void ApplySetting(const SettingOption& o, TGenSettings& settings)
{
    const std::string_view text = o.Text;
    if (o.Fields.size() == 1) {
        const auto& f = *o.Fields[0];
        const auto value = ReadWholeNumber(text);
        if (!value || *value < f.Minimum || *value > f.Maximum)
            throw UsageError(std::string(o.Option) + " must be a whole number " + DescribeRange(f.Minimum, f.Maximum) +
                             ", not " + Quote(text));
        // Setting is a pointer to member: the table row itself says which field of settings
        // receives the value.
        settings.*f.Setting = static_cast<int32_t>(*value);
        return;
    }
    const auto& from = *o.Fields[0];
    const auto& to = *o.Fields[1];
    // The search starts at the second character, so a leading minus belongs to FROM: "20-60"
    // splits into 20 and 60, "-5-10" into -5 and 10. Without a dash both halves stay empty and the
    // check below refuses the text.
    const auto dash = text.find('-', 1);
    const auto first = dash == std::string_view::npos ? std::nullopt : ReadWholeNumber(text.substr(0, dash));
    const auto second = dash == std::string_view::npos ? std::nullopt : ReadWholeNumber(text.substr(dash + 1));
    if (!first || !second || *first < from.Minimum || *first > from.Maximum || *second < to.Minimum ||
        *second > to.Maximum)
        throw UsageError(std::string(o.Option) + " must be FROM-TO with FROM " +
                         DescribeRange(from.Minimum, from.Maximum) + " and TO " +
                         DescribeRange(to.Minimum, to.Maximum) + ", not " + Quote(text));
    settings.*from.Setting = static_cast<int32_t>(*first);
    settings.*to.Setting = static_cast<int32_t>(*second);
}

// Turns a comma-separated list of keys into a set of bits, where a bit's number is the column's
// place in OutputColumns. The order of the keys therefore has no effect, and a key given twice
// sets the same bit again. "all" is recognised only as the whole text.
ColumnTicks ReadColumns(const std::string& text)
{
    ColumnTicks ticks;
    if (text == "all")
        return ticks.set();
    std::size_t begin = 0;
    // The comparison includes the size so that a trailing comma still yields a last, empty key,
    // which is looked up like the others. After the real last key begin is size + 1 and the loop
    // ends.
    while (begin <= text.size()) {
        // Without another comma find returns npos, which min turns into the end of the text.
        const auto end = std::min(text.find(',', begin), text.size());
        const std::string_view key = std::string_view(text).substr(begin, end - begin);
        const auto column = std::find_if(OutputColumns.begin(), OutputColumns.end(),
                                         [&](const TOutputColumn& c) { return c.Key == key; });
        if (column == OutputColumns.end()) {
            std::string keys = "all";
            for (const auto& c : OutputColumns)
                keys += ", " + std::string(c.Key);
            throw UsageError("--columns: unknown column " + Quote(key) + "; the columns are " + keys);
        }
        ticks.set(static_cast<std::size_t>(column - OutputColumns.begin()));
        begin = end + 1;
    }
    return ticks;
}

// Lower-cases text only, so ending must be given in lower case: "A.CSV" matches ".csv" but nothing
// matches ".CSV". The size comparison has to come first, as the iterator arithmetic would
// otherwise start before the text.
bool EndsWithNoCase(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() &&
           std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The threads that make persons where --jobs does not say: one per core, where the run has blocks enough to keep
// them busy. Handing blocks between threads costs more than a short run gains from them: on two cores a CSV or xlsx
// run of the designed rules gained from about three blocks on and was a third slower on two threads than on one at
// 100,000 persons and below. A valid CSV run, whose writing thread checks the rows in small groups, gains as early:
// 212 ms on two threads against 280 ms on one at 200,000 persons.
int32_t DefaultJobs(int64_t personsMade)
{
    // hardware_concurrency may return 0 where the number is unknown; the clamp makes that one
    // thread.
    const int64_t cores = std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, MaxJobs);
    // Rounded up, as a started block counts: one person more than two full blocks makes three.
    const int64_t blocks = (personsMade + BlockPersons - 1) / BlockPersons;
    // No more threads than blocks, as the rest would have nothing to make: 8 cores and 5 blocks
    // give 5 threads, 8 cores and 2 blocks give one.
    return blocks < 3 ? 1 : static_cast<int32_t>(std::min(cores, blocks));
}

// The threads that make persons, as --jobs gives them; none where it is not given.
std::optional<int32_t> ReadJobs(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    const auto value = ReadWholeNumber(text);
    if (!value || *value < 1 || *value > MaxJobs)
        throw UsageError("--jobs must be a whole number " + DescribeRange(1, MaxJobs) + ", not " + Quote(text));
    return static_cast<int32_t>(*value);
}

// K/N: part K of N equal parts of the run.
RunShard ReadShard(const std::string& text)
{
    // "2/5" splits at the first slash into part 2 of 5. In "2/5/7" the second half is "5/7", which
    // is no whole number, so the text is refused.
    const auto slash = text.find('/');
    const auto index = slash == std::string::npos ? std::nullopt : ReadWholeNumber(text.substr(0, slash));
    const auto count = slash == std::string::npos ? std::nullopt : ReadWholeNumber(text.substr(slash + 1));
    constexpr int64_t MaxShards = std::numeric_limits<int32_t>::max();
    // The presence of both numbers is tested before their values are read. N fits 32 bits and K is
    // at most N, so the casts below lose nothing.
    if (!index || !count || *count < 1 || *count > MaxShards || *index < 1 || *index > *count)
        throw UsageError("--shard must be K/N, part K of N equal parts, with N " + DescribeRange(1, MaxShards) +
                         " and K from 1 to N, not " + Quote(text));
    return {static_cast<int32_t>(*index), static_cast<int32_t>(*count)};
}

// The options as text, just as CLI11 stores them, so that Generate can check them and word its own
// messages. An empty text means the option was not given; Output, Count and Columns start with
// their defaults instead.
struct Request
{
    std::string Output = "persons.xlsx";
    std::string Format;
    std::string Count = "100";
    std::string Seed;
    std::string Lists;
    std::string Columns = "all";
    std::string Jobs;
    std::string Shard;
    bool Quiet = false;
    bool Valid = false;
    // main hands CLI11 a reference to each element's Text, so the vector must not grow or be
    // reordered once the options are registered.
    std::vector<SettingOption> Settings = ListSettingOptions();
};

// Runs the generation for one request. The options are checked before the lists are loaded, and
// the lists are loaded before an output is opened, so a mistyped option costs no waiting and
// leaves no file. It returns 0 or throws; main turns the exceptions into exit statuses.
int Generate(const Request& request)
{
    const bool toStdout = request.Output == "-";
    // A given --format wins over the file name, so any name can be used with it. Otherwise the
    // name decides, and "-" means CSV.
    std::string format = request.Format;
    if (format.empty()) {
        if (toStdout || EndsWithNoCase(request.Output, ".csv"))
            format = "csv";
        else if (EndsWithNoCase(request.Output, ".xlsx"))
            format = "xlsx";
        else
            throw UsageError("cannot tell the format of " + Quote(request.Output) +
                             " from its name; give --format xlsx or --format csv");
    }
    if (format != "xlsx" && format != "csv")
        throw UsageError("--format must be xlsx or csv, not " + Quote(format));
    // Asked before the run because RunIntoWorkbook in a build without xlsx can only throw.
    if (format == "xlsx" && !WritesXlsx())
        throw UsageError("this build of " + std::string(Program) +
                         " writes CSV only, not xlsx; give -o FILE.csv or --format csv");
    if (format == "xlsx" && toStdout)
        throw UsageError("an xlsx workbook cannot go to standard output; give -o FILE or --format csv");

    // The limit depends on the format, so the format has to be settled first. Either limit keeps
    // the count within 32 bits for the cast into PersonCount.
    const int64_t maxPersons = format == "xlsx" ? MaxXlsxPersons : MaxCsvPersons;
    const auto count = ReadWholeNumber(request.Count);
    if (!count || *count < 1 || *count > maxPersons)
        throw UsageError("--count must be a whole number " + DescribeRange(1, maxPersons) + " for " + format +
                         ", not " + Quote(request.Count));

    // Parsed here and not by ReadWholeNumber, whose signed result would refuse the upper half of
    // the 64-bit seeds. For an unsigned type from_chars takes no minus sign, so "-1" is refused
    // too.
    std::optional<uint64_t> seed;
    if (!request.Seed.empty()) {
        uint64_t value = 0;
        const auto& s = request.Seed;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (error != std::errc() || end != s.data() + s.size())
            throw UsageError("--seed must be a whole number from 0 to " +
                             std::to_string(std::numeric_limits<uint64_t>::max()) + ", not " + Quote(s));
        seed = value;
    }
    RunOptions options;
    const std::optional<int32_t> jobs = ReadJobs(request.Jobs);
    if (!request.Shard.empty()) {
        options.Shard = ReadShard(request.Shard);
        // Each machine would otherwise seed from its own clock and write a part of a different run.
        if (!seed)
            throw UsageError("--shard needs --seed: only the parts of one seeded run fit together");
    }
    // The default number of threads follows the persons of this part, not of the whole run: a
    // small part of a large run may well get one thread. First and Last both belong to the part,
    // hence the + 1.
    const PersonRange part = ShardPersons(*count, options.Shard);
    options.Jobs = jobs ? *jobs : DefaultJobs(part.Last - part.First + 1);

    // Installed before any output is opened, so that an interruption finds the handling ready
    // whenever there is something to remove.
    HandleInterruptions();
    const ColumnTicks ticks = ReadColumns(request.Columns);
    Generator generator;
    // The defaults come first and the given options overwrite them one by one; an option with
    // empty text keeps its default.
    generator.Settings = DefaultSettings();
    for (const auto& o : request.Settings)
        if (!o.Text.empty())
            ApplySetting(o, generator.Settings);
    // The run makes one person more than the setting says.
    generator.Settings.PersonCount = static_cast<int32_t>(*count - 1);
    if (seed)
        generator.Seed(*seed);
    generator.ValidPersons = request.Valid;

    const std::filesystem::path lists =
        request.Lists.empty() ? FindDefaultLists() : std::filesystem::path(request.Lists);
    generator.Lists.LoadRefLists(lists);
    // The two tables are looked for only with --valid, so a plain run does not depend on them.
    if (request.Valid)
        generator.ValidFacts =
            ValidTables::Load(FindValidTable(lists, AddressTableName), FindValidTable(lists, NamesByYearTableName));

    // The bar redraws its line with carriage returns, which would only clutter a log file, so it
    // appears on a terminal only.
    const bool showProgress = !request.Quiet && isatty(STDERR_FILENO);
    ProgressBar bar(stderr);
    ProgressReceiver progress;
    int64_t firstPosition = 0;
    // Both ends of the range count: 1 to 100 is a total of 100, and position 1 is then reported as
    // 1 person done. The minimum is kept for SetPosition, and the sums are widened to 64 bits so
    // that they cannot overflow.
    progress.SetRange = [&](int32_t minimum, int32_t maximum, int32_t) {
        firstPosition = minimum;
        if (showProgress) {
            bar.Start(int64_t{maximum} - minimum + 1);
            MarkProgressShown(true);
        }
    };
    progress.SetPosition = [&](int32_t position) {
        if (showProgress)
            bar.Update(position - firstPosition + 1);
    };

    // Whatever the run throws, the bar's line is ended before main prints the message, which would
    // otherwise continue that line.
    try {
        if (format == "csv" && toStdout) {
            CheckedOutput out(STDOUT_FILENO, "standard output");
            CsvRowSink sink(out, "standard output");
            try {
                RunGeneration(generator, sink, ticks, progress, options);
            } catch (const OutputError&) {
                // The sink sees only that the stream failed; the descriptor kept the system's reason.
                out.Finish();
                // Reached only when Finish found no failed write or close of its own; otherwise
                // Finish has already thrown the error with the system's reason in place of this
                // one.
                throw;
            }
            // Closes standard output as well, so a write error that shows up only at the close
            // still fails the command. Nothing may be written to it afterwards.
            out.Finish();
        } else if (format == "csv") {
            CsvRowSink sink{std::filesystem::path(request.Output)};
            RunGeneration(generator, sink, ticks, progress, options);
        } else {
            RunIntoWorkbook(generator, request.Output, ticks, progress, options);
        }
    } catch (...) {
        MarkProgressShown(false);
        bar.Finish();
        throw;
    }
    MarkProgressShown(false);
    bar.Finish();
    return 0;
}

// An option given with an empty value. Further on, an empty text stands for an option not given, so without this
// refusal `--seed ''` would quietly mean the clock and `--lists ''` the bundled lists.
void RefuseEmptyValues(CLI::App& app)
{
    // Only options present on the command line are examined, so the defaults in Request do not
    // matter here. A positional is named together with its command, as in "check-lists DIR must
    // not be empty".
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() == 0)
            continue;
        for (const std::string& value : option->results())
            if (value.empty())
                throw UsageError((option->get_positional() ? app.get_name() + " " : std::string()) +
                                 option->get_name() + " must not be empty");
    }
    // The filter accepts every subcommand, used or not; those not used have no counted options and
    // pass.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
        RefuseEmptyValues(*command);
}

// Returns the status it was given, so that a caller can report and leave in one statement.
int ReportFailure(const std::string& message, int status)
{
    std::cerr << Program << ": " << message << std::endl;
    return status;
}

// Help goes through CheckedOutput, so help that could not be written ends with status 1 and a
// message instead of a false success.
int PrintHelp(const std::string& help)
{
    try {
        CheckedOutput out(STDOUT_FILENO, "standard output");
        out << help;
        out.Finish();
        return 0;
    } catch (const OutputError& e) {
        return ReportFailure(e.File().string() + ": " + e.what(), Failed);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Has to run before anything opens a file, since a new file takes the lowest free descriptor
    // and could become standard output or standard error.
    HoldStandardDescriptors();
    // Declared before app, which keeps references to its members and fills them while parsing.
    Request request;
    CLI::App app{"Fills a spreadsheet with synthetic but believable Czech persons.", Program};
    app.add_option("-o,--output", request.Output, "a .xlsx or .csv file, or - for CSV on standard output")
        ->type_name("FILE")
        ->default_str("persons.xlsx");
    app.add_option("--format", request.Format, "xlsx or csv (default: from the file name)")->type_name("FORMAT");
    app.add_option("--count", request.Count, "persons to write (default 100)")->type_name("N");
    app.add_option("--seed", request.Seed, "the same persons on every run with the same N (default: the clock)")
        ->type_name("N");
    app.add_option("--lists", request.Lists, "folder of the seven list files (default: the bundled lists)")
        ->type_name("DIR");
    std::string keys = "all";
    for (const auto& c : OutputColumns)
        keys += "," + std::string(c.Key);
    app.add_option("--columns", request.Columns, "the columns to write, any of " + keys + " (default all)")
        ->type_name("KEYS");
    // The loop variable must be a reference: CLI11 writes into o.Text later, and a copy would be
    // gone by then.
    for (auto& o : request.Settings)
        app.add_option(std::string(o.Option), o.Text, Describe(o))->type_name(o.Fields.size() == 1 ? "N" : "FROM-TO");
    app.add_flag("--valid", request.Valid,
                 "persons that pass real systems' checks: birth numbers divisible by 11 and unique, the exact share "
                 "of men, nine-digit phone numbers, unique plain e-mail addresses, titles and body measures that "
                 "fit the age");
    app.add_option("--jobs", request.Jobs,
                   "threads that make persons (default: one per core, one for a short run); the persons are the same "
                   "whatever N is")
        ->type_name("N");
    app.add_option("--shard", request.Shard,
                   "write only part K of N equal parts of the run, numbered as in the whole run, for one of N "
                   "machines; needs --seed")
        ->type_name("K/N");
    app.add_flag("-q,--quiet", request.Quiet, "no progress display");

    std::string listsFolder;
    bool dump = false;
    CLI::App* check = app.add_subcommand("check-lists", "Reports what is read from each list file");
    check->add_option("DIR", listsFolder, "folder of the list files (default: the bundled lists)")->type_name("DIR");
    check->add_flag(
        "--dump", dump,
        "print every stored entry (table, index, text, separated by tabs); the report then goes to standard error");

    // CLI11 reports a request for help as an exception derived from ParseError, so the help
    // handlers must stand before the general one, which would treat it as a bad option.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return PrintHelp(app.help());
    } catch (const CLI::CallForAllHelp&) {
        return PrintHelp(app.help("", CLI::AppFormatMode::All));
    } catch (const CLI::ParseError& e) {
        return ReportFailure(std::string(e.what()) + " (see --help)", BadOptions);
    }

    try {
        // Done before the choice of command, because both commands read an empty text as "not
        // given".
        RefuseEmptyValues(app);
        if (check->parsed()) {
            CheckedOutput out(STDOUT_FILENO, "standard output");
            CheckLists(listsFolder.empty() ? FindDefaultLists() : std::filesystem::path(listsFolder), dump, out,
                       std::cerr);
            out.Finish();
            // With --dump the report went to standard error: when that failed there is nowhere left to say so.
            return std::cerr.flush() ? 0 : Failed;
        }
        // Handlers are tried in order, so the one for std::exception stays last: placed earlier it
        // would catch UsageError and turn status 2 into 1.
        return Generate(request);
    } catch (const UsageError& e) {
        return ReportFailure(e.what(), BadOptions);
    } catch (const ListFileError& e) {
        return ReportFailure(e.File().string() + ": " + e.what(), Failed);
    } catch (const OutputError& e) {
        return ReportFailure(e.File().string() + ": " + e.what(), Failed);
    } catch (const std::exception& e) {
        return ReportFailure(e.what(), Failed);
    }
}
