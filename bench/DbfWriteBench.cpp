// Writing at disk speed, side by side in one run: 16,384 export-shaped records (date,
// time, two 8-character numbers) written by the table engine, one Append per record and
// all under one hold as the export writes them, and by shapelib's DBF writer (a
// benchmark-only dependency); `vkm-dbf create` with an index and deleted rows at two
// sizes; building an index over 100,000 register records; a Post with StoreByIndex,
// which rewrites the whole index file per Post, at two table sizes to show how its cost
// grows; `vkm-dbf append` of many rows to an indexed table; and many memo stores.
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Rows.h"
#include "Tool.h"
#include "dbf/TqdDBF.h"

namespace {

using vkm::dbf::TFieldReq;
using vkm::dbf::TqdDBF;
using vkm::dbf::TSortByIndex;

constexpr int kExportRecords = 16384;

std::string BenchPath(const char* name) {
    const auto folder = std::filesystem::temp_directory_path() / "vkm-dbf-write-bench";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

void FailOnReports(TqdDBF& table, benchmark::State& state) {
    table.OnError = [&state](TqdDBF&, const std::string& m) { state.SkipWithError(m.c_str()); };
    table.OnWarn = table.OnError;
}

void DefineExportFields(TqdDBF& table) {
    table.DefineField(1, "DATUM", 'D', 8, 0, "", TFieldReq::dbfDuplicates,
                      TSortByIndex::dbfAscending);
    table.DefineField(2, "CAS", 'F', 6, 2, "", TFieldReq::dbfDuplicates,
                      TSortByIndex::dbfAscending);
    table.DefineField(3, "DATA1", 'F', 8, 3, "", TFieldReq::dbfDuplicates,
                      TSortByIndex::dbfAscending);
    table.DefineField(4, "DATA2", 'F', 8, 3, "", TFieldReq::dbfDuplicates,
                      TSortByIndex::dbfAscending);
}

// The export's new table, open.
void OpenExportTable(TqdDBF& table, const std::string& path) {
    DefineExportFields(table);
    table.CreateTable(path, 30, 4);
    table.SetFileName(path);
    table.Open();
}

void SetExportFields(TqdDBF& table) {
    table.SetField("DATUM", "20240307");
    table.SetField("CAS", "9.05");
    table.SetField("DATA1", "12.345");
    table.SetField("DATA2", "-1.500");
}

// One Append per record, as a writer that shares the table does.
void BM_ExportEngine(benchmark::State& state) {
    const std::string path = BenchPath("engine.dbf");
    for (auto _ : state) {
        TqdDBF table;
        FailOnReports(table, state);
        OpenExportTable(table, path);
        for (int r = 0; r < kExportRecords; ++r) {
            SetExportFields(table);
            table.Append();
        }
        table.Close();
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kExportRecords);
}

// All records under one hold of the table, as the DBF export writes them.
void BM_ExportEngineAppendRecords(benchmark::State& state) {
    const std::string path = BenchPath("engine-records.dbf");
    for (auto _ : state) {
        TqdDBF table;
        FailOnReports(table, state);
        OpenExportTable(table, path);
        if (!table.AppendRecords(kExportRecords, [&](std::int32_t) {
                SetExportFields(table);
                return true;
            }))
            state.SkipWithError("AppendRecords added nothing");
        table.Close();
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kExportRecords);
}

void BM_ExportShapelib(benchmark::State& state) {
    const std::string path = BenchPath("shapelib.dbf");
    for (auto _ : state) {
        DBFHandle table = DBFCreate(path.c_str());
        DBFAddNativeFieldType(table, "DATUM", 'D', 8, 0);
        DBFAddNativeFieldType(table, "CAS", 'F', 6, 2);
        DBFAddNativeFieldType(table, "DATA1", 'F', 8, 3);
        DBFAddNativeFieldType(table, "DATA2", 'F', 8, 3);
        // The values as the fields hold them; shapelib takes them as writable buffers.
        char datum[] = "20240307";
        char cas[] = "  9.05";
        char data1[] = "  12.345";
        char data2[] = "  -1.500";
        for (int r = 0; r < kExportRecords; ++r) {
            DBFWriteAttributeDirectly(table, r, 0, datum);
            DBFWriteAttributeDirectly(table, r, 1, cas);
            DBFWriteAttributeDirectly(table, r, 2, data1);
            DBFWriteAttributeDirectly(table, r, 3, data2);
        }
        DBFClose(table);
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kExportRecords);
}

// The same records as CSV, as `vkm-dbf create` reads them.
std::string ExportCsv() {
    std::string csv = "deleted,DATUM,CAS,DATA1,DATA2\n";
    for (int r = 0; r < kExportRecords; ++r) csv += ",20240307,9.05,12.345,-1.500\n";
    return csv;
}

const std::vector<std::string> kCreateArgs = {"DATUM:D:8", "CAS:F:6:2", "DATA1:F:8:3",
                                              "DATA2:F:8:3"};

// Runs `vkm-dbf create` (args[1] is the table) on `csv` in this process, once per iteration.
void RunCreate(benchmark::State& state, const std::vector<std::string>& args,
               const std::string& csv) {
    for (auto _ : state) {
        std::filesystem::remove(args[1]);
        std::istringstream in(csv);
        std::ostringstream out;
        std::ostringstream err;
        if (vkm::dbftool::Run(args, in, out, err) != vkm::dbftool::kExitOk)
            state.SkipWithError(err.str().c_str());
    }
    std::filesystem::remove(args[1]);
}

// `vkm-dbf create` of them, in this process: the CSV read and checked, the table written
// in a scratch folder, flushed to disk and put in place.
void BM_CreateFromCsv(benchmark::State& state) {
    const std::string path = BenchPath("created.dbf");
    const std::string csv = ExportCsv();
    std::vector<std::string> args{"create", path};
    args.insert(args.end(), kCreateArgs.begin(), kCreateArgs.end());
    RunCreate(state, args, csv);
    state.SetItemsProcessed(state.iterations() * kExportRecords);
}

// Of that, reading and checking the CSV alone.
void BM_CreateFromCsvReadRowsOnly(benchmark::State& state) {
    const std::string csv = ExportCsv();
    TqdDBF table;
    DefineExportFields(table);
    std::ostringstream err;
    vkm::dbftool::Reports reports(err, "bench");
    for (auto _ : state) {
        const auto rows = vkm::dbftool::ReadRows(csv, table, static_cast<int>(kCreateArgs.size()),
                                                 vkm::dbftool::TextCodec::Default(), reports);
        if (!rows) state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kExportRecords);
}

// `vkm-dbf create` of `rows` records with an index file, every fourth row marked deleted:
// the deleted rows leave the index in one pass, so the time grows with the rows alone.
void BM_CreateIndexedWithDeletedRows(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const std::string path = BenchPath("indexed.dbf");
    std::string csv = "deleted,OBJEKT,MNM\n";
    for (int r = 0; r < rows; ++r)
        csv += (r % 4 == 0 ? "*,S" : ",S") + std::to_string((r * 7919) % rows) + ",1.50\n";
    const std::vector<std::string> args{"create", path, "OBJEKT:C:8:idx=objekt", "MNM:F:6:2"};
    RunCreate(state, args, csv);
    std::filesystem::remove(BenchPath("OBJEKT.IDX"));
    state.SetComplexityN(rows);
}

// A register-shaped table of `records` records whose OBJEKT field names an index file.
std::string MakeRegister(const char* name, int records, benchmark::State& state) {
    const std::string path = BenchPath(name);
    TqdDBF table;
    FailOnReports(table, state);
    table.DefineField(1, "OBJEKT", 'C', 8, 0, "objekt", TFieldReq::dbfDuplicates,
                      TSortByIndex::dbfAscending);
    table.DefineField(2, "POPIS", 'C', 22, 0, "", TFieldReq::dbfDuplicates,
                      TSortByIndex::dbfAscending);
    table.DefineField(3, "MNM", 'F', 10, 4, "", TFieldReq::dbfDuplicates,
                      TSortByIndex::dbfAscending);
    table.CreateTable(path, 40, 3);
    table.SetFileName(path);
    table.Open();
    for (int r = 0; r < records; ++r) {
        // Keys in no particular order: the sort has work to do.
        table.SetField("OBJEKT", "S" + std::to_string((r * 7919) % records));
        table.SetField("POPIS", "site " + std::to_string(r));
        table.SetField("MNM", "245.0000");
        table.Append();
    }
    table.Close();
    return path;
}

void BM_MakeIndex(benchmark::State& state) {
    const auto records = static_cast<int>(state.range(0));
    const std::string path = MakeRegister("register.dbf", records, state);
    const std::string index = BenchPath("OBJEKT.IDX");
    TqdDBF table;
    FailOnReports(table, state);
    table.SetFileName(path);
    table.Open();
    for (auto _ : state) table.MakeIndex(index, "OBJEKT");
    table.Close();
    std::filesystem::remove(path);
    std::filesystem::remove(index);
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_PostStoreByIndex(benchmark::State& state) {
    const auto records = static_cast<int>(state.range(0));
    const std::string path = MakeRegister("posted.dbf", records, state);
    TqdDBF table;
    FailOnReports(table, state);
    table.SetFileName(path);
    table.Open();
    table.MakeIndex(BenchPath("OBJEKT.IDX"), "OBJEKT");
    table.SetStoreByIndex(true);
    std::int32_t recNo = 0;
    for (auto _ : state) {
        table.GoToRecord(recNo);
        table.SetField("OBJEKT", "N" + std::to_string(recNo));
        table.Post(recNo);
        recNo = (recNo + 97) % records;
    }
    table.Close();
    std::filesystem::remove(path);
    std::filesystem::remove(BenchPath("OBJEKT.IDX"));
    state.SetComplexityN(records);
}

// `vkm-dbf append` of `rows` rows to a table of 1,000 records with an index file: each
// index is written once for all the rows, so the time grows with the rows alone.
void BM_AppendRowsIndexed(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const std::string path = BenchPath("appended.dbf");
    std::string table = "deleted,OBJEKT,MNM\n";
    for (int r = 0; r < 1000; ++r) table += ",S" + std::to_string((r * 7919) % 1000) + ",1.50\n";
    std::string csv = "deleted,OBJEKT,MNM\n";
    for (int r = 0; r < rows; ++r) csv += ",N" + std::to_string((r * 7919) % rows) + ",2.50\n";
    const std::vector<std::string> create{"create", path, "OBJEKT:C:8:idx=objekt", "MNM:F:6:2"};
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        std::istringstream tableIn(table);
        std::ostringstream out;
        std::ostringstream err;
        if (vkm::dbftool::Run(create, tableIn, out, err) != vkm::dbftool::kExitOk)
            state.SkipWithError(err.str().c_str());
        state.ResumeTiming();
        std::istringstream in(csv);
        if (vkm::dbftool::Run({"append", path}, in, out, err) != vkm::dbftool::kExitOk)
            state.SkipWithError(err.str().c_str());
    }
    std::filesystem::remove(path);
    std::filesystem::remove(BenchPath("OBJEKT.IDX"));
    state.SetComplexityN(rows);
}

// `stores` files of 100 bytes stored one after another by one table object: each store
// costs the same however many entries the store holds.
void BM_MemoStores(benchmark::State& state) {
    const auto stores = static_cast<std::int32_t>(state.range(0));
    const std::string path = BenchPath("memo.dbf");
    const std::string source = BenchPath("entry.txt");
    std::filesystem::remove(source);
    { std::ofstream(source, std::ios::binary) << std::string(100, 'x'); }
    TqdDBF table;
    FailOnReports(table, state);
    table.SetFileName(path);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(table.MemoStoreFileName());
        state.ResumeTiming();
        for (std::int32_t id = 0; id < stores; ++id) table.StoreMemoFile(id, source);
    }
    std::filesystem::remove(table.MemoStoreFileName());
    std::filesystem::remove(source);
    state.SetComplexityN(stores);
}

}  // namespace

BENCHMARK(BM_ExportEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportEngineAppendRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportShapelib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateFromCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateFromCsvReadRowsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateIndexedWithDeletedRows)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MakeIndex)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostStoreByIndex)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
BENCHMARK(BM_AppendRowsIndexed)
    ->Arg(100)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MemoStores)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
