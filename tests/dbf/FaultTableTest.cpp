// Every command of the table tool, and the engine's batch append, run with the k-th call
// to the file layer failing, for every k until the run meets no failure; and run with a
// crash after the k-th call. After each run the table, its index file and its memo store
// are whole (check passes, or repair makes it pass), the lock flag is clear, and the
// records and entries are those before the command or, where it said it succeeded, those
// after it.
#include <gmock/gmock.h>

#include <set>

#include "MemoryTable.h"

namespace vkm::dbf::testing {
namespace {

struct Command {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string after;                    // the contents once it succeeded
    std::set<std::string> alsoOnFailure;  // besides those before and after
};

void PrintTo(const Command& command, std::ostream* out) {
    *out << command.name;
}

const std::string kBefore = " A B | 1";
const std::string kRow = "deleted,K,V\n,N,9\n";
const std::string kRows = "deleted,K,V\n,N,9\n,M,8\n";

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"append", {"append", kMemoryTable}, kRow, " A B N | 1", {}},
        {"append of two rows", {"append", kMemoryTable}, kRows, " A B N M | 1", {" A B N | 1"}},
        {"delete", {"delete", kMemoryTable, "1"}, "", " B | 1", {}},
        {"undelete", {"undelete", kMemoryTable, "3"}, "", " A B C | 1", {}},
        {"pack", {"pack", kMemoryTable}, "", kBefore, {}},
        {"reindex", {"reindex", kMemoryTable}, "", kBefore, {}},
        {"index", {"index", kMemoryTable, "K"}, "", kBefore, {}},
        {"repair", {"repair", kMemoryTable}, "", kBefore, {}},
        {"unlock", {"unlock", "--yes", kMemoryTable}, "", kBefore, {}},
        {"memo store", {"memo", kMemoryTable, "store", "2", kMemorySource}, "", " A B | 1 2", {}},
        {"memo delete", {"memo", kMemoryTable, "delete", "1"}, "", " A B |", {}},
        {"memo extract", {"memo", kMemoryTable, "extract", "1", "/d/out.txt"}, "", kBefore, {}},
        {"memo list", {"memo", kMemoryTable, "list"}, "", kBefore, {}},
        {"check", {"check", kMemoryTable}, "", kBefore, {}},
        {"info", {"info", kMemoryTable}, "", kBefore, {}},
        {"dump", {"dump", kMemoryTable}, "", kBefore, {}},
        {"search", {"search", kMemoryTable, "K.IDX", "K", "B"}, "", kBefore, {}},
    };
    return commands;
}

enum class Fault { kFailedCall, kCrash, kTornCrash };

// The outcome of one run of `command` with a fault planned: what is wrong, empty when
// nothing is. `reference` is the output of a run without one.
std::string Judge(const Command& command, Fault fault, const Outcome& outcome,
                  const std::string& reference, const MemoryFiles& files) {
    std::string wrong;
    if (fault == Fault::kFailedCall) {
        if (LockFlagSet(files)) wrong += "the lock flag is set; ";
        if (outcome.code == 0 && outcome.out != reference)
            wrong += "exit 0, but the output is\n" + outcome.out + "instead of\n" + reference;
    } else if (LockFlagSet(files)) {
        RunTool({"unlock", "--yes", kMemoryTable});  // the writer that crashed left it set
    }
    if (const std::string damage = CheckedOrRepaired(); !damage.empty())
        wrong += "the table stays damaged:\n" + damage;
    // After a crash the last writes may be lost whatever the command said.
    const bool mayBeUndone = outcome.code != 0 || fault != Fault::kFailedCall;
    const std::string contents = Contents();
    const bool expected =
        contents == command.after ||
        (mayBeUndone && (contents == kBefore || command.alsoOnFailure.count(contents) != 0));
    if (!expected) wrong += "the table holds \"" + contents + "\"; ";
    if (!wrong.empty()) wrong += "\nexit " + std::to_string(outcome.code) + ", " + outcome.err;
    return wrong;
}

// Runs `command` in a fresh copy of the table for k = 1, 2, ... with the k-th call
// failing or a crash after it, until a run meets no fault. Stops at the first wrong
// outcome.
void RunEveryK(const Command& command, Fault fault) {
    std::string reference;
    for (int k = 0;; ++k) {
        MemoryFiles files;
        PutMemoryTable(files);
        const UsingFiles using_(files);
        if (fault == Fault::kFailedCall)
            files.FailCall(MemoryFiles::Call::kAny, k);
        else if (k > 0)
            files.CrashAfter(k);
        const Outcome outcome = RunTool(command.args, command.input);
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
        const std::string wrong = Judge(command, fault, outcome, reference, files);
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
