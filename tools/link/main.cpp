// ardix-link: a small peer of the suite's shared-memory links, for people debugging a session and
// for the tests. It lists the link-name registry, dumps the envelope of an entry and its cells in
// the production link, and acts as a controller of an entry as a sibling plug-in would.

#include "CellDump.h"
#include "Controller.h"
#include "ReadOnlyBlock.h"
#include "RegistryListing.h"
#include "SettingsText.h"
#include "link/ProductionLink.h"
#include "link/SharedBlock.h"
#include "link/WallClock.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace ardix::linktool;
    namespace link = merok::link;

    // The setting names repeat the table in SettingsText.cpp, and the limits repeat the checks
    // below; a change in either place needs one here too.
    constexpr const char* usage =
        "usage: ardix-link [--test-tag TAG] COMMAND\n"
        "       ardix-link --help | --version\n"
        "  list [--all]             entries of the link-name registry (free ones too with --all)\n"
        "  peaks ENTRY FROM TO      peak envelope of an entry, 32-sample cells FROM..TO\n"
        "  cells ENTRY FROM TO      production-link cells FROM..TO (512 samples each) of an entry\n"
        "  control ENTRY [--seconds S] [--token T] [--current SETTINGS] [--cells FROM-TO SETTINGS]...\n"
        "                           attach to an entry as its controller, beat, write settings;\n"
        "                           runs S seconds, or until interrupted, then detaches\n"
        "SETTINGS: name=value,... over the neutral settings (active=1), names as in the block:\n"
        "  highPassHz lowPassHz presence duckDepthDb duckPeriod duckShape duckStereoOffset active\n"
        "  dipsAmount bellHz bellDb\n"
        "--test-tag TAG: the blocks of a test run instead of the session's.\n"
        "Output is tab-separated with a header line; notes go to standard error.\n"
        "Numbers are decimal. Exit status: 0 done, 1 a block cannot be read or an entry is free\n"
        "(control), 2 a bad command line.\n";

    // Returns the exit status for a bad command line, so a command can report and leave in one
    // statement.
    int usageError (const std::string& why)
    {
        std::cerr << "ardix-link: " << why << " (ardix-link --help tells more)\n";
        return 2;
    }

    /** A decimal integer that fits 64 bits ("010" is ten); nothing for anything else. */
    std::optional<long long> number (const std::string& text)
    {
        // Strips one sign at most: "-5" leaves "5", while "--5" has its first other character at
        // 2, stays whole and fails the digit test. That test also turns away the leading spaces
        // strtoll would skip.
        const auto digits = text.find_first_not_of ("+-") == 1 ? text.substr (1) : text;
        if (digits.empty() || digits.find_first_not_of ("0123456789") != std::string::npos)
            return std::nullopt;

        // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE
        // would otherwise reject a good number.
        errno = 0;
        char* end = nullptr;
        // Parses the signed text, not `digits`, so that the smallest 64-bit value is accepted too.
        const auto value = std::strtoll (text.c_str(), &end, 10);
        if (errno == ERANGE || *end != 0)
            return std::nullopt;
        return value;
    }

    std::optional<int> entryIndex (const std::string& text)
    {
        // The bounds are tested on the 64-bit value, before the narrowing to int; callers index
        // the block's entries with the result unchecked.
        const auto value = number (text);
        if (! value || *value < 0 || *value >= link::entryCount)
            return std::nullopt;
        return (int) *value;
    }

    /** The block read-only, after warning about a foreign magic; none when it cannot be read. */
    template <typename Layout>
    std::unique_ptr<ReadOnlyBlock> openForReading (const char* baseName, std::uint32_t magic, bool* missing = nullptr)
    {
        const auto name = link::blockName (baseName, link::testBlockTag());
        auto block = std::make_unique<ReadOnlyBlock> (name, sizeof (Layout));
        // A caller that passes `missing` handles an absent block itself, so nothing is printed
        // here. Without it, absence is reported like the other problems below.
        if (missing != nullptr && block->missing())
        {
            *missing = true;
            return nullptr;
        }
        // This has to come before magic(), which reads the mapping and would copy from a null
        // pointer.
        if (! block->problem().empty())
        {
            std::cerr << "ardix-link: " << block->problem() << '\n';
            return nullptr;
        }
        // A foreign magic only warns and the data is still shown. std::dec undoes std::hex, which
        // would otherwise stick to std::cerr for later numbers.
        if (block->magic() != magic)
            std::cerr << "ardix-link: " << name << " carries magic 0x" << std::hex << block->magic() << std::dec
                      << ", not the suite's: what follows is another build's data\n";
        return block;
    }

    int list (const std::vector<std::string>& args)
    {
        if (args.size() > 1 || (args.size() == 1 && args[0] != "--all"))
            return usageError ("list takes only --all");

        bool missing = false;
        const auto block = openForReading<link::RegistryBlock> (link::registryBaseName, link::registryMagic, &missing);
        if (missing)
        {
            // No plug-in has made the registry yet: an empty list, not a failure.
            listRegistryHeader (std::cout);
            std::cerr << "ardix-link: no entries: no Ardix plug-in has run on this machine since it started\n";
            return 0;
        }
        if (block == nullptr)
            return 1;
        // A non-empty `args` can only be "--all" here, so it doubles as the flag for free entries.
        // The return value counts live entries: a table of stale ones alone still brings the
        // remark, and the status stays 0.
        if (listRegistry (block->as<link::RegistryBlock>(), link::nowMs(), ! args.empty(), std::cout, std::cerr) == 0)
            std::cerr << "ardix-link: no entries: no Ardix plug-in is running\n";
        return 0;
    }

    // Both ends are included: FROM 5 and TO 5 mean one cell.
    struct Range
    {
        int entry;
        long long from, to;
    };

    std::optional<Range> entryAndRange (const std::vector<std::string>& args)
    {
        // Wrong count, bad entry and bad range all give nothing; the caller words the error, since
        // it knows its command's name.
        if (args.size() != 3)
            return std::nullopt;
        const auto entry = entryIndex (args[0]);
        const auto from = number (args[1]), to = number (args[2]);
        if (! entry || ! from || ! to || *from < 0 || *from > *to)
            return std::nullopt;   // cells are counted from the timeline's start: none is negative
        return Range { *entry, *from, *to };
    }

    int peaks (const std::vector<std::string>& args)
    {
        const auto range = entryAndRange (args);
        if (! range)
            return usageError ("peaks takes an entry 0..23 and a cell range 0 <= FROM <= TO");

        const auto block = openForReading<link::RegistryBlock> (link::registryBaseName, link::registryMagic);
        if (block == nullptr)
            return 1;
        // The range may reach beyond what the envelope holds; listPeaks clamps it and explains an
        // empty result in the notes, so the status is 0 even then.
        listPeaks (block->as<link::RegistryBlock>().entries[range->entry], range->from, range->to, std::cout, std::cerr);
        return 0;
    }

    int cells (const std::vector<std::string>& args)
    {
        const auto range = entryAndRange (args);
        if (! range)
            return usageError ("cells takes an entry 0..23 and a cell range 0 <= FROM <= TO");

        const auto block = openForReading<link::prod::Block> (link::prod::baseName, link::prod::magic);
        if (block == nullptr)
            return 1;
        dumpCells (block->as<link::prod::Block>().entries[range->entry], link::nowMs(), range->from, range->to, std::cout, std::cerr);
        return 0;
    }

    // A signal handler may portably do little more than set a volatile sig_atomic_t, so it only
    // raises this flag and control() polls it.
    volatile std::sig_atomic_t stopRequested = 0;
    extern "C" void requestStop (int) { stopRequested = 1; }

    // Checks the whole command line before touching the block, then attaches, beats until the time
    // is up or a signal comes, and detaches. Bad arguments give 2, a block or entry that cannot be
    // used gives 1.
    int control (const std::vector<std::string>& args)
    {
        const auto entry = args.empty() ? std::nullopt : entryIndex (args[0]);
        if (! entry)
            return usageError ("control takes an entry 0..23");

        // Left empty, the run lasts until a signal; 0 is a real value and ends it right after
        // attaching.
        std::optional<double> seconds;
        // The mask clears the sign bit and `| 1` rules out zero, which in the controller field
        // means that nobody is attached. A token given by hand is refused when zero for the same
        // reason.
        auto token = (long long) ((juce::Random().nextInt64() & std::numeric_limits<juce::int64>::max()) | 1);
        std::optional<Settings> current;
        std::vector<Controller::CellSettings> cellSettings;

        for (std::size_t i = 1; i < args.size(); ++i)
        {
            const auto& option = args[i];
            const bool hasValue = i + 1 < args.size();

            // Each branch also tests its value where it can, so an unusable one, such as "--token
            // 0" or "--current foo", falls through to the last branch and is reported with the
            // option's name.
            if (option == "--seconds" && hasValue)
            {
                char* end = nullptr;
                seconds = std::strtod (args[++i].c_str(), &end);
                // isfinite rejects nan and inf, and the upper bound keeps the later conversion to
                // whole milliseconds well inside 64 bits.
                if (*end != 0 || ! std::isfinite (*seconds) || *seconds < 0 || *seconds > 1.0e6)
                    return usageError ("--seconds takes a number of seconds");
            }
            else if (option == "--token" && hasValue && number (args[i + 1]).value_or (0) != 0)
                token = *number (args[++i]);
            else if (option == "--current" && hasValue && (current = parseSettings (args[i + 1])))
                ++i;
            else if (option == "--cells" && i + 2 < args.size())
            {
                const auto& span = args[i + 1];
                // The search starts at 1 so that a leading sign is not taken for the separator:
                // "-3-9" splits into -3 and 9 and is then refused as negative. "5-9" gives 5 and
                // 9; "7" has no dash and means that single cell.
                const auto dash = span.find ('-', 1);
                const auto first = number (span.substr (0, dash));
                const auto last = dash == std::string::npos ? first : number (span.substr (dash + 1));
                const auto settings = parseSettings (args[i + 2]);
                // Cells share slots modulo cellCount, so a longer range would overwrite its own
                // start: 0-8191 passes, 0-8192 does not. The sign and order tests come first,
                // which keeps the subtraction from overflowing.
                if (! first || ! last || *first < 0 || *last < *first || *last - *first >= link::prod::cellCount || ! settings)
                    return usageError ("--cells takes FROM-TO (at most 8192 cells) and SETTINGS");
                cellSettings.push_back ({ *first, *last, *settings });
                i += 2;
            }
            else
                return usageError ("cannot use '" + option + "'");
        }

        // A controller has to write, so this takes the link's own mapping instead of a
        // ReadOnlyBlock. The refusal is looked at before the null test, so that its specific
        // reason is the one printed.
        auto* block = link::prod::productionBlock();
        if (const auto refused = link::refusalOf (link::prod::baseName); refused.why != link::Refusal::none)
        {
            std::cerr << "ardix-link: " << link::blockName (link::prod::baseName, link::testBlockTag()) << " is refused: "
                      << link::describeRefusal (refused.why) << "; the plug-ins run without this link\n";
            return 1;
        }
        if (block == nullptr)
        {
            std::cerr << "ardix-link: the production link cannot be mapped\n";
            return 1;
        }

        // A free entry has no track to steer: a controller there would steer whichever claims it next.
        if (block->entries[*entry].owner.load() == 0)
        {
            std::cerr << "ardix-link: entry " << *entry << " is free: no plug-in owns it, there is nothing to control\n";
            return 1;
        }

        // Installed before attaching: with the default action, an interrupt would end the process
        // with its token still in the entry.
        std::signal (SIGINT, requestStop);
        std::signal (SIGTERM, requestStop);

        // The constructor already attaches and writes everything. It copies `current`, so the
        // pointer need not outlive the call.
        Controller controller (block->entries[*entry], token, std::move (cellSettings), current ? &*current : nullptr);
        std::cout << "attached entry " << *entry << " token " << token << std::endl;

        // 1.5 seconds become 1500 ms. Without --seconds this is simply the present moment, and the
        // loop's `! seconds` test keeps it from mattering. The steady clock is immune to changes
        // of the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds ((long long) (seconds.value_or (0) * 1000));
        while (stopRequested == 0 && (! seconds || std::chrono::steady_clock::now() < end))
        {
            // Sets the pace of the heartbeat and also how late a signal or the end time may be
            // noticed, about 100 ms.
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            // beat() attaches again when the entry no longer holds this token, rewriting the
            // current settings and all given cells; the new line tells whoever watches the output.
            if (controller.beat())
                std::cout << "the owner changed: attached again" << std::endl;
        }

        // Clears the token only if it is still this one. The settings and cell stamps already
        // written stay in the block.
        controller.detach();
        std::cout << "detached" << std::endl;
        return 0;
    }
}

int main (int argc, char** argv)
{
    std::vector<std::string> args (argv + 1, argv + argc);

    // Recognised only as the first argument. It must take effect before a command runs, because
    // block names are built from the tag.
    if (args.size() >= 2 && args[0] == "--test-tag")
    {
        if (! link::useTestBlocks (args[1]))
            return usageError ("a test tag is letters, digits, '.', '-' or '_', 12 at most");
        args.erase (args.begin(), args.begin() + 2);
    }

    if (args.empty())
        return usageError ("no command");

    // A copy, not a reference: the erase below shifts the remaining strings down.
    const auto command = args[0];
    args.erase (args.begin());

    // Each command receives only its own arguments, and its result becomes the exit status.
    if (command == "list")    return list (args);
    if (command == "peaks")   return peaks (args);
    if (command == "cells")   return cells (args);
    if (command == "control") return control (args);
    if (command == "--version")
    {
        std::cout << "ardix-link " << ARDIX_VERSION << '\n';
        return 0;
    }
    if (command == "--help" || command == "-h" || command == "help")
    {
        std::cout << usage;
        return 0;
    }
    return usageError ("unknown command '" + command + "'");
}
