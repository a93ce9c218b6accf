// The command line: options anywhere among the operands, then the command.
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>

#include "Commands.h"
#include "Tool.h"

namespace vkm::dbftool {
namespace {

// The text is kept in step with kCommands and Parse by hand: a new command or option needs a line
// here too. The {codecs} marker must stay, because Usage looks for it.
constexpr const char* kUsage =
    "usage: vkm-dbf info FILE\n"
    "       vkm-dbf dump [--no-deleted] [--fields NAME,...] FILE\n"
    "       vkm-dbf create FILE NAME:TYPE:LEN[:DEC][:idx=IDXNAME[:unique][:desc|:alt]]... "
    "< rows.csv\n"
    "       vkm-dbf append FILE < rows.csv\n"
    "       vkm-dbf delete FILE RECNO\n"
    "       vkm-dbf undelete FILE RECNO\n"
    "       vkm-dbf pack FILE\n"
    "       vkm-dbf unlock --yes FILE\n"
    "       vkm-dbf check FILE\n"
    "       vkm-dbf repair FILE\n"
    "       vkm-dbf index FILE FIELD [IDXFILE]\n"
    "       vkm-dbf reindex FILE\n"
    "       vkm-dbf search [--prefix] FILE IDXNAME FIELD KEY\n"
    "       vkm-dbf memo FILE store|extract ID PATH\n"
    "       vkm-dbf memo FILE delete ID\n"
    "       vkm-dbf memo FILE list\n"
    "       vkm-dbf --help\n"
    "Every command takes --encoding NAME, the code page of the table's texts:\n"
    "  {codecs} (the first is the default).\n"
    "dump prints the records as CSV in UTF-8, each value exactly as stored; create and append\n"
    "read that CSV: a first row of deleted and the field names, then one row per record,\n"
    "its first column * for a deleted record. --no-deleted leaves deleted records out,\n"
    "--fields prints only the fields named.\n"
    "TYPE is one of C D F L M N T; only F keeps decimals. idx=IDXNAME names the field's\n"
    "index file (unique: no equal keys; desc or alt: the order it is written in).\n"
    "RECNO counts the records from 1, in the order dump prints them.\n"
    "pack writes the table anew without its deleted records. unlock clears the lock flag\n"
    "a writer left behind when it crashed; make sure no program is writing the table.\n"
    "check compares the record count with the whole records the file holds and each index\n"
    "file with the records, looks at the end mark and the lock flag, and walks the .DBT\n"
    "store (exit code 1 when something is damaged); repair keeps a copy of the file as\n"
    "FILE.bak (FILE.bak2, ...), sets the count to the records held, puts the end mark back,\n"
    "rebuilds the indexes and cuts the store after the entries it can read.\n"
    "index builds the index file of a field (the one its idx= names, or IDXFILE); reindex\n"
    "rebuilds all a table names; append, delete and undelete keep them in step. search\n"
    "prints, as dump does, the records whose key in the index file IDXNAME (in the table's\n"
    "folder) is KEY, or with --prefix begins with KEY. Keys compare in Czech alphabet order\n"
    "(CH after H, Č after C), without regard to letter case, accents counted.\n"
    "memo keeps whole files in the table's .DBT store under a number ID:\n"
    "store copies PATH in, extract writes it out as PATH with the stored extension; list\n"
    "prints one line per entry: ID, extension (- for none), size in bytes, modification\n"
    "time, and deleted for a deleted entry.\n"
    "Exit codes: 0 done, 1 a file could not be read or written or the input was refused,\n"
    "2 bad arguments.\n";

std::string Usage() {
    std::string usage = kUsage;
    const std::string_view marker = "{codecs}";
    // Only the first marker is replaced. Were there none, find would give npos and replace would
    // throw std::out_of_range.
    usage.replace(usage.find(marker), marker.size(), TextCodec::KnownNames());
    return usage;
}

// Which options a command takes besides --encoding.
enum OptionBit : unsigned { kYes = 1, kNoDeleted = 2, kFields = 4, kPrefix = 8 };

// Both bounds are inclusive and count the words after the command's name. `options` is the set of
// OptionBits the command accepts; Run refuses the call when any other was given.
struct Command {
    std::string_view name;
    std::size_t minOperands;
    std::size_t maxOperands;
    unsigned options;
    std::function<int(const std::vector<std::string>&, const Options&, const Streams&)> run;
};

// The largest size_t, so the upper bound in Run never refuses a list of operands.
constexpr std::size_t kMany = static_cast<std::size_t>(-1);

// Run takes the first entry whose name matches and looks no further, so names must be unique. The
// lambdas may index `a` up to minOperands without a test, since Run checks the count before it
// calls them. Memo gets the whole list, as the number of its operands depends on the action named
// in it.
const Command kCommands[] = {
    {"info", 1, 1, 0,
     [](const auto& a, const auto& o, const auto& io) { return Info(a[0], o, io); }},
    {"dump", 1, 1, kNoDeleted | kFields,
     [](const auto& a, const auto& o, const auto& io) { return Dump(a[0], o, io); }},
    {"create", 2, kMany, 0,
     [](const auto& a, const auto& o, const auto& io) {
         // The first operand is the table file; the rest, at least one by the lower bound of 2,
         // are the field definitions.
         return Create(a[0], {a.begin() + 1, a.end()}, o, io);
     }},
    {"append", 1, 1, 0,
     [](const auto& a, const auto& o, const auto& io) { return Append(a[0], o, io); }},
    {"delete", 2, 2, 0,
     [](const auto& a, const auto& o, const auto& io) { return Delete(a[0], a[1], o, io); }},
    {"undelete", 2, 2, 0,
     [](const auto& a, const auto& o, const auto& io) { return Undelete(a[0], a[1], o, io); }},
    {"pack", 1, 1, 0,
     [](const auto& a, const auto& o, const auto& io) { return Pack(a[0], o, io); }},
    {"unlock", 1, 1, kYes,
     [](const auto& a, const auto& o, const auto& io) { return Unlock(a[0], o, io); }},
    {"check", 1, 1, 0,
     [](const auto& a, const auto& o, const auto& io) { return Check(a[0], o, io); }},
    {"repair", 1, 1, 0,
     [](const auto& a, const auto& o, const auto& io) { return Repair(a[0], o, io); }},
    {"index", 2, 3, 0,
     [](const auto& a, const auto& o, const auto& io) {
         // IDXFILE may be left out, so a[2] is read only when there are three operands; Index gets
         // an empty string otherwise.
         return Index(a[0], a[1], a.size() == 3 ? a[2] : "", o, io);
     }},
    {"reindex", 1, 1, 0,
     [](const auto& a, const auto& o, const auto& io) { return Reindex(a[0], o, io); }},
    {"search", 4, 4, kPrefix,
     [](const auto& a, const auto& o, const auto& io) {
         return Search(a[0], a[1], a[2], a[3], o, io);
     }},
    {"memo", 2, 4, 0, [](const auto& a, const auto& o, const auto& io) { return Memo(a, o, io); }},
};

// What Parse found, before it is known whether the command exists or takes these options. `given`
// records the options seen, so that Run can hold them against the command's own set.
struct CommandLine {
    bool help = false;
    std::vector<std::string> words;  // the command and its operands
    Options options;
    unsigned given = 0;  // OptionBits seen
};

// Empty parts are kept: "A,,B" gives "A", "" and "B", and an empty list gives one empty part.
std::vector<std::string> SplitAtCommas(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(list.substr(start, comma - start));
    // What follows the last comma, or the whole list when it has none.
    parts.push_back(list.substr(start));
    return parts;
}

// nullopt with `error` set when an option is unknown or lacks its value.
std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The bare word help counts only as the first argument; later it is an ordinary operand,
        // such as a file name. Parsing goes on after it, so a bad option further along is still an
        // error.
        if (arg == "--help" || arg == "-h" || (i == 0 && arg == "help")) {
            line.help = true;
            continue;
        }
        // Only two dashes make an option: an argument such as -5 is kept as a word.
        if (arg.rfind("--", 0) != 0) {
            line.words.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        // Without an equals sign, substr gets npos and the name is the whole argument.
        // "--fields=A,B" is cut at 8 into "--fields" and "A,B"; a second equals sign would stay in
        // the value.
        const std::string name = arg.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos) value = arg.substr(equals + 1);
        const bool takesValue = name == "--encoding" || name == "--fields";
        if (takesValue && !value) {
            // The value may also be the next argument, and this one is the last.
            if (i + 1 == args.size()) {
                error = name + " needs a value";
                return std::nullopt;
            }
            // Stepping i here keeps the value from being read again as a word or an option. It is
            // taken as it stands, even when it begins with two dashes.
            value = args[++i];
        }
        // This refuses a value joined to a switch, as in --yes=1. A word after a switch is not
        // taken as its value but stays an operand.
        if (!takesValue && value) {
            error = name + " takes no value";
            return std::nullopt;
        }
        if (name == "--encoding") {
            // This sets no bit in `given`, because every command takes the encoding.
            line.options.codec = TextCodec::Named(*value);
            if (!line.options.codec) {
                error = "unknown encoding " + *value + " (known: " + TextCodec::KnownNames() + ")";
                return std::nullopt;
            }
        } else if (name == "--fields") {
            line.options.fields = SplitAtCommas(*value);
            line.given |= kFields;
        } else if (name == "--yes") {
            line.options.confirmed = true;
            line.given |= kYes;
        } else if (name == "--no-deleted") {
            line.options.withoutDeleted = true;
            line.given |= kNoDeleted;
        } else if (name == "--prefix") {
            line.options.prefix = true;
            line.given |= kPrefix;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace

// Bad arguments put the usage on the error stream and return kExitUsage; usage that was asked for
// goes to `out` and counts as success.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    std::string error;
    const auto line = Parse(args, error);
    if (!line) {
        err << "vkm-dbf: " << error << '\n' << Usage();
        return kExitUsage;
    }
    // Help wins over the command: with it, no command runs, whatever other words were given.
    if (line->help) {
        out << Usage();
        return kExitOk;
    }
    const Streams io{in, out, err};
    for (const Command& command : kCommands) {
        // With no words at all, every entry is skipped and the loop ends at the usage text. The
        // empty test must come first, as words[0] would not exist.
        if (line->words.empty() || line->words[0] != command.name) continue;
        const std::vector<std::string> operands(line->words.begin() + 1, line->words.end());
        // An option outside the command's set leaves a bit standing: dump accepts 2 and 4, so
        // --yes, which is 1, survives the mask and is refused. The break leads to the usage text
        // below.
        if (operands.size() < command.minOperands || operands.size() > command.maxOperands ||
            (line->given & ~command.options) != 0)
            break;
        return command.run(operands, line->options, io);
    }
    err << Usage();
    return kExitUsage;
}

}  // namespace vkm::dbftool
