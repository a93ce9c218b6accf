// Two kinds of input. Most are table files: opened, every record and field walked, then
// written each way (Post, Append, UpdateCurrent, Delete, DropMdx, SaveOnClose). An input
// that starts with "MAKE" instead defines a table through OnMakeFields (the handler's
// values are taken unchecked, as a caller's would be), creates it, and writes records
// with their indexes. Any read or write outside a buffer stops the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "FuzzScratch.h"
#include "dbf/TqdDBF.h"

namespace {

using vkm::dbf::TqdDBF;

// Records the file can hold, plus two past its end; a hostile count may claim billions.
std::int32_t RecordsToWalk(const TqdDBF& table, std::size_t fileSize) {
    const std::size_t recordLength = std::max<std::size_t>(table.Header().RecordLength(), 1);
    const std::size_t held = fileSize / recordLength + 2;
    return static_cast<std::int32_t>(
        std::min<std::size_t>(held, static_cast<std::size_t>(std::max(table.RecordCount(), 0))));
}

void WriteEachWay(TqdDBF& table) {
    const std::string overlong(300, 'x');
    for (int i = 1; i <= table.FieldCount(); ++i)
        table.SetField(table.FieldDef(i).Name(), overlong);
    table.Post(table.CurrentRec());
    table.Append();
    table.UpdateCurrent();
    table.GoToRecord(0);
    table.Delete(0);
    table.DropMdx(table.FileName());
}

void OpenAndWalk(vkm::fuzz::InputFiles& files, const std::uint8_t* data, std::size_t size) {
    const std::string path = vkm::fuzz::ScratchPath("t.dbf");
    files.Write(path, data, size);
    TqdDBF table;
    table.SetFileName(path);
    if (!table.Open()) return;
    // Every field by its name in the first record; a field lies at one place in every
    // record, so the others are read by number, which needs no name looked up.
    std::string value;
    for (int i = 1; i <= table.FieldCount(); ++i) {
        table.GetFieldRaw(table.FieldDef(i).Name(), value);
        table.GetField(table.FieldDef(i).Name(), value);
    }
    const std::int32_t records = RecordsToWalk(table, size);
    for (std::int32_t recNo = 0; recNo < records; ++recNo) {
        table.GoToRecord(recNo);
        (void)table.CurrentRecDeleted();
        for (int i = 1; i <= table.FieldCount(); ++i) value = table.FieldText(i);
    }
    table.First();
    table.Next();
    WriteEachWay(table);
    // The end mark goes: Close repairs it, writing the current record first.
    table.SetSaveOnClose(true);
    table.Close();
}

// Bytes taken from the input in order; zeros once it is used up.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    void Copy(char* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(Byte());
    }
    std::string Text(std::size_t n) {
        std::string text(n, '\0');
        Copy(text.data(), n);
        return text;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void MakeAndWrite(Reader input) {
    const int fieldCount = input.Byte() % 130;  // 129 is refused
    unsigned dataLength = 0;
    TqdDBF table;
    table.OnMakeFields = [&](TqdDBF&, int, vkm::dbf::charay11& name, char& type,
                             std::uint8_t& length, std::uint8_t& places,
                             vkm::dbf::charay11& idxName, vkm::dbf::TFieldReq& req,
                             vkm::dbf::TSortByIndex& sort) {
        input.Copy(name.data(), name.size());
        type = static_cast<char>(input.Byte());
        length = input.Byte();
        places = input.Byte();
        req = static_cast<vkm::dbf::TFieldReq>(input.Byte() % 3);
        sort = static_cast<vkm::dbf::TSortByIndex>(input.Byte() % 4);
        input.Copy(idxName.data(), idxName.size());
        dataLength += length;
    };
    const std::string path = vkm::fuzz::ScratchPath("made.dbf");
    // The lengths the handler will give are not known before: the data length is the
    // caller's guess, as it would be, and may disagree with them.
    const auto guessed = static_cast<std::uint16_t>(input.Byte() * 8);
    try {
        table.CreateTable(path, guessed, static_cast<std::uint16_t>(fieldCount));
    } catch (const std::length_error&) {
        return;
    }
    table.OnMakeFields = nullptr;
    table.SetFileName(path);
    if (!table.Open()) return;
    table.SetStoreByIndex(input.Byte() % 2 == 0);
    for (int row = 0; row < 3; ++row) {
        for (int i = 1; i <= table.FieldCount(); ++i)
            table.SetField(table.FieldDef(i).Name(), input.Text(input.Byte() % 16));
        table.Append();
    }
    table.UpdateCurrent();
    table.GoToRecord(1);
    table.Delete(1);
    table.Reindex();
    WriteEachWay(table);
    table.Close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vkm::dbf::SetDefaultReporters([](const std::string&) {}, [](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vkm::fuzz::InputFiles files;
    if (size >= 4 && std::memcmp(data, "MAKE", 4) == 0)
        MakeAndWrite(Reader(data + 4, size - 4));
    else
        OpenAndWalk(files, data, size);
    return 0;
}
