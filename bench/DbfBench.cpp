// Table engine throughput: appending and reading records of the program's two table
// shapes, at growing table sizes, to show the cost per record stays flat.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf/TqdDBF.h"

namespace {

using vkm::dbf::TqdDBF;

// One column of a test table together with the text that every record gets in it. The pointers
// refer to string literals, so copies of a Field own nothing.
struct Field {
    const char* name;
    char type;
    std::uint8_t length;
    std::uint8_t places;
    const char* value;
};

// The export of two channels (DATUM D8, CAS F6.2, DATA1 F8.3, DATA2 F8.3).
const std::vector<Field> kExport = {{"DATUM", 'D', 8, 0, "20240307"},
                                    {"CAS", 'F', 6, 2, "9.05"},
                                    {"DATA1", 'F', 8, 3, "12.345"},
                                    {"DATA2", 'F', 8, 3, "-1.500"}};
// The site register (data length 80).
const std::vector<Field> kSites = {
    {"OBJEKT", 'C', 8, 0, "ZDAR"},   {"POPIS", 'C', 22, 0, "Zdar nad Sazavou"},
    {"MNM", 'F', 10, 4, "245.0000"}, {"HLZAP", 'F', 10, 4, "1.5000"},
    {"1M", 'F', 10, 4, "0.0125"},    {"T0", 'F', 10, 4, "-3.2500"},
    {"T10", 'F', 10, 4, "100.0000"}};

// Creating a folder that exists already is no error, so each benchmark can call this without
// caring which runs first. The names are fixed, so benchmarks that must not share a table need
// different ones.
std::string TablePath(const char* name) {
    const auto folder = std::filesystem::temp_directory_path() / "vkm-dbf-bench";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// Turns an engine report into a failed benchmark, and warnings count as much as errors. The
// handler keeps a reference to `state`, so the table must not be used after the benchmark function
// has returned.
void FailOnReports(TqdDBF& table, benchmark::State& state) {
    table.OnError = [&state](TqdDBF&, const std::string& m) { state.SkipWithError(m.c_str()); };
    table.OnWarn = table.OnError;
}

// Creates the table and appends `records` records, as the export and the register do.
void WriteTable(const std::string& path, const std::vector<Field>& shape, std::int64_t records,
                benchmark::State& state) {
    TqdDBF table;
    FailOnReports(table, state);
    // Summed from the shape so that it always agrees with the fields: the export gives 8 + 6 + 8 +
    // 8 = 30, the register 8 + 22 + 5 * 10 = 80.
    unsigned dataLength = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Field& f = shape[i];
        // Field numbers start at 1, the vector's indices at 0.
        table.DefineField(static_cast<std::uint8_t>(i + 1), f.name, f.type, f.length, f.places, "",
                          vkm::dbf::TFieldReq::dbfDuplicates, vkm::dbf::TSortByIndex::dbfAscending);
        dataLength += f.length;
    }
    // The fields are defined before this call, and the table is opened only once its file has been
    // created and named.
    table.CreateTable(path, static_cast<std::uint16_t>(dataLength),
                      static_cast<std::uint16_t>(shape.size()));
    table.SetFileName(path);
    table.Open();
    for (std::int64_t r = 0; r < records; ++r) {
        // Every record gets the same values, so a change in the time per record comes from the
        // table's size and not from its contents.
        for (const Field& f : shape) table.SetField(f.name, f.value);
        table.Append();
    }
    table.Close();
}

void Append(benchmark::State& state, const std::vector<Field>& shape, const char* file) {
    const std::string path = TablePath(file);
    // The table is created afresh in each iteration, so defining, creating and closing it are
    // timed along with the appends. Their share shrinks as the record count grows.
    for (auto _ : state) WriteTable(path, shape, state.range(0), state);
    std::filesystem::remove(path);
    // Gives the report a rate in records per second: 3 iterations of 4,096 records count as 12,288
    // items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Tells the library which n this run stands for; the Complexity(oN) registrations below fit
    // their line through these points.
    state.SetComplexityN(state.range(0));
}

// The program's reading loop: Open, First, then per record GetField of every field and Next.
void Read(benchmark::State& state, const std::vector<Field>& shape, const char* file) {
    const std::string path = TablePath(file);
    // Written once and outside the loop, so reading alone is timed.
    WriteTable(path, shape, state.range(0), state);
    std::string value;
    for (auto _ : state) {
        // A new table object per iteration makes each pass start from a closed table, with opening
        // included in the time.
        TqdDBF table;
        FailOnReports(table, state);
        table.SetFileName(path);
        table.Open();
        table.First();
        for (std::int32_t r = 0; r < table.RecordCount(); ++r) {
            for (const Field& f : shape) {
                table.GetField(f.name, value);
                // Keeps the compiler from dropping reads whose result is not used otherwise.
                benchmark::DoNotOptimize(value);
            }
            table.Next();
        }
        table.Close();
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_AppendExport(benchmark::State& state) {
    Append(state, kExport, "export.dbf");
}
// Has its own file name, apart from the one BM_AppendExport writes and removes.
void BM_ReadExport(benchmark::State& state) {
    Read(state, kExport, "export-read.dbf");
}
void BM_AppendSites(benchmark::State& state) {
    Append(state, kSites, "sites.dbf");
}
void BM_ReadSites(benchmark::State& state) {
    Read(state, kSites, "sites-read.dbf");
}

}  // namespace

// Runs at 1,024, 4,096 and 16,384 records. If the cost per record stays flat, the times follow the
// fitted line closely; a high RMS beside it shows that they do not.
BENCHMARK(BM_AppendExport)
    ->RangeMultiplier(4)
    ->Range(1024, 16384)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ReadExport)
    ->RangeMultiplier(4)
    ->Range(1024, 16384)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// Goes further than the export, in steps of ten up to 100,000 records, which is 8,000,000 bytes of
// field data.
BENCHMARK(BM_AppendSites)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ReadSites)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Supplies main itself, so this file cannot be linked together with another one that defines main.
BENCHMARK_MAIN();
