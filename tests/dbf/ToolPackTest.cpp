// The table tool's pack and the index file names a table may use: a table and its index
// files change together or not at all, and no index is written over a table or over
// another table's index.
#include <gmock/gmock.h>

#include "TableFixture.h"
#include "ToolRun.h"
#include "dbf/DbfLayout.h"
#ifndef _WIN32
#include <sys/inotify.h>
#include <unistd.h>

#include "support/FileSizeLimit.h"
#endif

namespace vkm::dbf::testing {
namespace {

using ::testing::HasSubstr;

class ToolPackTest : public TableTest {
  protected:
    // K C1 with the index file K.IX; rows as CSV lines "flag,key".
    std::filesystem::path Table(const std::string& rows) {
        const auto file = Path("T.DBF");
        const Outcome created =
            RunTool({"create", file.string(), "K:C:1:idx=k.ix"}, "deleted,K\n" + rows);
        EXPECT_EQ(created.code, dbftool::kExitOk) << created.err;
        return file;
    }
    std::vector<std::string> Names() const { return FolderNames(dir_); }
};

TEST_F(ToolPackTest, PackReplacesTableAndIndexTogether) {
    // 29 records kept of one byte each: the packed table is 124 bytes, its index 145.
    std::string rows = "*,z\n";
    for (char key = 'a'; key < 'a' + 29; ++key) rows += std::string(",") + key + "\n";
    const auto file = Table(rows);
#ifndef _WIN32
    const std::string table = Undated(ReadBytes(file));
    const std::string index = ReadBytes(Path("K.IX"));
    {
        test::FileSizeLimit limit(130);  // the packed table fits, its index does not
        const Outcome packed = RunTool({"pack", file.string()});
        EXPECT_EQ(packed.code, dbftool::kExitFailed);
        EXPECT_THAT(packed.err, HasSubstr("Cannot create IDX"));
    }
    EXPECT_EQ(Undated(ReadBytes(file)), table);
    EXPECT_EQ(ReadBytes(Path("K.IX")), index);
    EXPECT_EQ(Names(), (std::vector<std::string>{"K.IX", "T.DBF"}));  // no scratch left
#endif

    const Outcome packed = RunTool({"pack", file.string()});
    ASSERT_EQ(packed.code, dbftool::kExitOk) << packed.err;
    EXPECT_EQ(ReadBytes(Path("K.IX")).size(), 29u * 5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"K.IX", "T.DBF"}));
}

#ifndef _WIN32
// A pack started while an append holds the writers' turn waits for it, and the record it
// added is in the packed table.
TEST_F(ToolPackTest, PackKeepsARecordAppendedBeforeItsTurn) {
    const auto file = Table(",a\n*,b\n");
    Outcome packed{};
    AppendWhile(file, "K", "c", [&] { packed = RunTool({"pack", file.string()}); });
    ASSERT_EQ(packed.code, dbftool::kExitOk) << packed.err;
    EXPECT_EQ(packed.out, "2 records kept, 1 deleted records removed\n");
    EXPECT_EQ(RunTool({"dump", file.string()}).out, "deleted,K\n,a\n,c\n");
}

// The table and its index keep their names all through a pack: each new file is renamed
// over the old one, so an appender or a crash never finds the name missing.
TEST_F(ToolPackTest, PackNeverTakesTheTableOrIndexAway) {
    const auto file = Table(",a\n*,b\n");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir_.c_str(), IN_MOVED_FROM | IN_DELETE), 0);
    const Outcome packed = RunTool({"pack", file.string()});
    ASSERT_EQ(packed.code, dbftool::kExitOk) << packed.err;
    std::vector<std::string> gone;
    alignas(inotify_event) char events[16384];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0) gone.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    ::close(watch);
    EXPECT_THAT(gone, ::testing::Not(::testing::Contains("T.DBF")));
    EXPECT_THAT(gone, ::testing::Not(::testing::Contains("K.IX")));
    EXPECT_EQ(RunTool({"dump", file.string()}).out, "deleted,K\n,a\n");
}
#endif

TEST_F(ToolPackTest, PackOfOnlyDeletedRecordsEmptiesTheIndex) {
    const auto file = Table("*,a\n*,b\n");
    const Outcome packed = RunTool({"pack", file.string()});
    ASSERT_EQ(packed.code, dbftool::kExitOk) << packed.err;
    EXPECT_EQ(packed.out, "0 records kept, 2 deleted records removed\n");
    EXPECT_EQ(ReadBytes(Path("K.IX")), "");
}

// Another program's table keeps its version and code-page mark through a pack.
TEST_F(ToolPackTest, PackKeepsTheHeaderBytesOfOtherPrograms) {
    const auto file = Table(",a\n*,b\n");
    PokeByte(file, layout::kVersion, 0x83);
    PokeByte(file, 29, 0xC8);
    PokeByte(file, 30, 0x01);
    ASSERT_EQ(RunTool({"pack", file.string()}).code, dbftool::kExitOk);
    EXPECT_EQ(ByteAt(file, layout::kVersion), 0x83);
    EXPECT_EQ(ByteAt(file, 29), 0xC8);
    EXPECT_EQ(ByteAt(file, 30), 0x01);
    EXPECT_EQ(ByteAt(file, layout::kLockFlag), 0);
}

TEST_F(ToolPackTest, IndexNamesThatReachAnotherFileAreRefused) {
    ASSERT_EQ(
        RunTool({"create", Path("O.DBF").string(), "A:C:1:idx=shared"}, "deleted,A\n,x\n").code,
        dbftool::kExitOk);
    const auto table = Path("T.DBF");
    WriteBytes(table, "older table");
    const struct {
        std::vector<std::string> fields;
        std::string message;
    } cases[] = {
        {{"K:C:8:idx=T.DBF"}, "Cannot use IDX \"T.DBF\": it is the table itself"},
        {{"K:C:8:idx=T.DBT"}, "Cannot use IDX \"T.DBT\": it is the table's file store"},
        {{"K:C:8:idx=O.DBF"}, "Cannot use IDX \"O.DBF\": it is named as a table or a file store"},
        {{"K:C:8:idx=k", "L:C:2:idx=K.IDX"}, "Cannot use IDX \"K.IDX\": field L names it too"},
        {{"K:C:8:idx=shared"}, "Cannot use IDX \"SHARED.IDX\": table O.DBF names it too"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"create", table.string()};
        args.insert(args.end(), c.fields.begin(), c.fields.end());
        const Outcome created = RunTool(args, "");
        EXPECT_EQ(created.code, dbftool::kExitFailed);
        EXPECT_THAT(created.err, HasSubstr(c.message));
        EXPECT_EQ(ReadBytes(table), "older table");
        EXPECT_EQ(Names(), (std::vector<std::string>{"O.DBF", "SHARED.IDX", "T.DBF"}));
    }

    // A table whose descriptor names the table itself or another table as its index, as a
    // damaged or hostile one may: no command writes an index there.
    std::filesystem::remove(table);
    ASSERT_EQ(RunTool({"create", table.string(), "K:C:1:idx=k"}, "deleted,K\n,a\n").code,
              dbftool::kExitOk);
    const std::string other = ReadBytes(Path("O.DBF"));
    const struct {
        std::string idxName;  // base right-aligned, then the extension
        std::string message;
    } names[] = {
        {"       TDBF", "\": it is the table itself"},
        {"       ODBF", "\": it is named as a table or a file store"},
    };
    for (const auto& name : names) {
        for (std::size_t i = 0; i < name.idxName.size(); ++i)
            PokeByte(table, layout::kHeaderSize + layout::kIdxName + i,
                     static_cast<std::uint8_t>(name.idxName[i]));
        const std::string before = Undated(ReadBytes(table));
        const auto named = Path(name.idxName.substr(7, 1) + ".DBF").string();
        const std::vector<std::string> commands[] = {
            {"reindex", table.string()},
            {"pack", table.string()},
            {"index", table.string(), "K"},
            {"index", table.string(), "K", named},  // the index file given by path
        };
        for (const auto& command : commands) {
            SCOPED_TRACE(name.idxName + " " + command[0] + " " + std::to_string(command.size()));
            const Outcome refused = RunTool(command);
            EXPECT_EQ(refused.code, dbftool::kExitFailed);
            EXPECT_THAT(refused.err, HasSubstr(name.message));
            EXPECT_EQ(Undated(ReadBytes(table)), before);
            EXPECT_EQ(ReadBytes(Path("O.DBF")), other);
        }
    }
}

}  // namespace
}  // namespace vkm::dbf::testing
