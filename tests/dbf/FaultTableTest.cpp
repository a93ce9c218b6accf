// Every command of the table tool, and the engine's batch append and record update, run
// with the k-th call to the file layer failing, for every k until the run meets no
// failure; and run with a crash after the k-th call. After each run the table, its index
// file and its memo store are whole (check passes, or repair makes it pass), the lock flag
// is clear, and the records and entries are those before the command or, where it said
// it succeeded, those after it.
#include <gmock/gmock.h>

#include <functional>
#include <set>

#include "MemoryTable.h"

namespace vkm::dbf::testing {
namespace {

struct Command {
    std::string name;
    std::function<Outcome()> run;
    std::string after;                    // the contents once it succeeded
    std::set<std::string> alsoOnFailure;  // besides those before and after
    std::string table = kMemoryTable;     // the table it writes
    // Besides those: what repair may find after a crash, as whole records written past
    // the count before the count was.
    std::set<std::string> alsoAfterCrash = {};
};

void PrintTo(const Command& command, std::ostream* out) {
    *out << command.name;
}

std::function<Outcome()> Tool(std::vector<std::string> args, std::string input = "") {
    return [args, input] { return RunTool(args, input); };
}

// `write` on the table opened as a program would open it: exit 0 when it returned true
// and nothing was reported, the reports as errors.
std::function<Outcome()> Engine(std::function<bool(TqdDBF&)> write) {
    return [write] {
        Outcome outcome{0, "", ""};
        TqdDBF table;
        table.OnError = table.OnWarn = [&outcome](TqdDBF&, const std::string& report) {
            outcome.err += report + "\n";
        };
        table.SetFileName(kMemoryTable);
        const bool written = table.Open() && write(table);
        table.Close();
        outcome.code = written && outcome.err.empty() ? 0 : 1;
        return outcome;
    };
}

// Two records in one batch, the index rebuilt after it, as a caller adding many does.
bool AppendBatch(TqdDBF& table) {
    const auto fill = [&table](std::int32_t r) {
        table.SetField("K", r == 0 ? "N" : "M");
        table.SetField("V", "9");
        return true;
    };
    return table.AppendRecords(2, fill) && table.Reindex();
}

// Record B's key made Z: the record rewritten in place and refiled in the index.
bool RenameB(TqdDBF& table) {
    table.SetStoreByIndex(true);
    table.GoToRecord(1);
    table.SetField("K", "Z");
    return table.Post(1) == kRecordWritten;
}

const std::string kBefore = " A B | 1";
const std::string kRow = "deleted,K,V\n,N,9\n";
const std::string kRows = "deleted,K,V\n,N,9\n,M,8\n";
const std::string kNewTable = "/d/n.dbf";

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"append", Tool({"append", kMemoryTable}, kRow), " A B N | 1", {}},
        {"append of two rows",
         Tool({"append", kMemoryTable}, kRows),
         " A B N M | 1",
         {" A B N | 1"}},
        {"batch append", Engine(AppendBatch), " A B N M | 1", {}, kMemoryTable, {" A B N | 1"}},
        {"post", Engine(RenameB), " A Z | 1", {}},
        {"create",
         Tool({"create", kNewTable, "K:C:8:idx=N.IDX", "V:C:10"}, kRows),
         " N M |",
         {},
         kNewTable},
        {"delete", Tool({"delete", kMemoryTable, "1"}), " B | 1", {}},
        {"undelete", Tool({"undelete", kMemoryTable, "3"}), " A B C | 1", {}},
        {"pack", Tool({"pack", kMemoryTable}), kBefore, {}},
        {"reindex", Tool({"reindex", kMemoryTable}), kBefore, {}},
        {"index", Tool({"index", kMemoryTable, "K"}), kBefore, {}},
        {"repair", Tool({"repair", kMemoryTable}), kBefore, {}},
        {"unlock", Tool({"unlock", "--yes", kMemoryTable}), kBefore, {}},
        {"memo store", Tool({"memo", kMemoryTable, "store", "2", kMemorySource}), " A B | 1 2", {}},
        {"memo delete", Tool({"memo", kMemoryTable, "delete", "1"}), " A B |", {}},
        {"memo extract", Tool({"memo", kMemoryTable, "extract", "1", "/d/out.txt"}), kBefore, {}},
        {"memo list", Tool({"memo", kMemoryTable, "list"}), kBefore, {}},
        {"check", Tool({"check", kMemoryTable}), kBefore, {}},
        {"info", Tool({"info", kMemoryTable}), kBefore, {}},
        {"dump", Tool({"dump", kMemoryTable}), kBefore, {}},
        {"search", Tool({"search", kMemoryTable, "K.IDX", "K", "B"}), kBefore, {}},
    };
    return commands;
}

enum class Fault { kFailedCall, kCrash, kTornCrash };

// The outcome of one run of `command` with a fault planned: what is wrong, empty when
// nothing is. `before` is what the table held, `reference` the output of a run without a
// fault.
std::string Judge(const Command& command, Fault fault, const Outcome& outcome,
                  const std::string& before, const std::string& reference,
                  const MemoryFiles& files) {
    const std::string& table = command.table;
    std::string wrong;
    if (fault == Fault::kFailedCall) {
        if (LockFlagSet(files, table)) wrong += "the lock flag is set; ";
        if (outcome.code == 0 && outcome.out != reference)
            wrong += "exit 0, but the output is\n" + outcome.out + "instead of\n" + reference;
    } else if (LockFlagSet(files, table)) {
        RunTool({"unlock", "--yes", table});  // the writer that crashed left it set
    }
    // A table that was to be made may not be there.
    if (files.Get(table)) {
        if (const std::string damage = CheckedOrRepaired(table); !damage.empty())
            wrong += "the table stays damaged:\n" + damage;
    }
    // After a crash the last writes may be lost whatever the command said.
    const bool mayBeUndone = outcome.code != 0 || fault != Fault::kFailedCall;
    const std::string contents = Contents(table);
    const bool expected =
        contents == command.after ||
        (mayBeUndone && (contents == before || command.alsoOnFailure.count(contents) != 0)) ||
        (fault != Fault::kFailedCall && command.alsoAfterCrash.count(contents) != 0);
    if (!expected) wrong += "the table holds \"" + contents + "\"; ";
    if (!wrong.empty()) wrong += "\nexit " + std::to_string(outcome.code) + ", " + outcome.err;
    return wrong;
}

// Runs `command` in a fresh copy of the table for k = 1, 2, ... with the k-th call
// failing or a crash after it, until a run meets no fault. Stops at the first wrong
// outcome.
void RunEveryK(const Command& command, Fault fault) {
    std::string before;
    std::string reference;
    for (int k = 0;; ++k) {
        MemoryFiles files;
        PutMemoryTable(files);
        const UsingFiles using_(files);
        if (k == 0) before = Contents(command.table);
        if (fault == Fault::kFailedCall)
            files.FailCall(MemoryFiles::Call::kAny, k);
        else if (k > 0)
            files.CrashAfter(k);
        const Outcome outcome = command.run();
        const bool faulted = files.Failed();
        if (fault == Fault::kFailedCall)
            files.FailCall(MemoryFiles::Call::kAny, 0);  // no more failures
        else
            files.Reboot(fault == Fault::kTornCrash ? MemoryFiles::Unsynced::kTorn
                                                    : MemoryFiles::Unsynced::kLost);
        if (k == 0) {  // no fault: the reference
            ASSERT_EQ(outcome.code, 0) << command.name << ": " << outcome.err;
            reference = outcome.out;
            continue;
        }
        const std::string wrong = Judge(command, fault, outcome, before, reference, files);
        ASSERT_EQ(wrong, "") << command.name << ", call " << k;
        if (!faulted) return;
    }
}

class FaultTableTest : public ::testing::TestWithParam<Command> {};

TEST_P(FaultTableTest, AFailedCallLeavesTheTableWholeAndTheExitCodeHonest) {
    RunEveryK(GetParam(), Fault::kFailedCall);
}

TEST_P(FaultTableTest, AfterACrashRepairKeepsWhatWasSynced) {
    RunEveryK(GetParam(), Fault::kCrash);
    RunEveryK(GetParam(), Fault::kTornCrash);
}

// "memo store" as a test's name: memo_store.
std::string TestName(const ::testing::TestParamInfo<Command>& command) {
    std::string name = command.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, FaultTableTest, ::testing::ValuesIn(Commands()), TestName);

}  // namespace
}  // namespace vkm::dbf::testing
