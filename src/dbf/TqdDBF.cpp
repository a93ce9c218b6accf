// The component's life: properties, defining fields, creating, opening and closing.
#include "dbf/TqdDBF.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dbf/DbfLayout.h"
#include "dbf/GatheredKeys.h"
#include "dbf/MemoStore.h"
#include "dbf/TableFile.h"
#include "dbf/TableText.h"
#include "dbf/WriterTurn.h"

namespace vkm::dbf {
namespace {

// Only DefineField checks against these letters; descriptors read from a file may carry other
// types.
constexpr std::string_view kFieldTypes = "CDFLMNT";

// Fixed lengths of D, M and T; 0 for the types that take the given length.
std::uint8_t FixedLength(char type) {
    switch (type) {
        case 'D':
            return 8;
        case 'M':
            return 10;
        case 'T':
            return 6;
        default:
            return 0;
    }
}

// 8-character base aligned right and 3-character extension aligned left, upper case;
// "IDX" when the name has no extension.
std::string IdxNameOf(const std::string& idxName) {
    // "data.x" becomes "    DATAX  ". Without a dot, npos makes substr take the whole name as the
    // base.
    const std::size_t dot = idxName.find('.');
    std::string base = text::Trim(idxName.substr(0, dot));
    // Three characters are taken before trimming, so "a. ixy" gives "IX ". A name that ends in a
    // dot gets a blank extension, not "IDX".
    std::string ext = dot == std::string::npos ? "IDX" : text::Trim(idxName.substr(dot + 1, 3));
    // Cut to the base size first, or the count of blanks below would wrap around.
    base.resize(std::min(base.size(), layout::kIdxBaseSize));
    base.insert(0, layout::kIdxBaseSize - base.size(), ' ');
    ext.resize(layout::kIdxExtSize, ' ');
    return text::UpperAscii(base + ext);
}

// File names are kept lower-cased where the system ignores their case.
bool LowerCasesFileNames() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

}  // namespace

TqdDBF::TqdDBF() {
    SetFileName("");
}

TqdDBF::~TqdDBF() {
    // Names this class's own Close, since the parts of a derived class are gone by now.
    if (fileIsOpen_) TqdDBF::Close();
}

void TqdDBF::SetFileName(const std::string& Value) {
    if (fileIsOpen_) Close();
    fileName_ = Value;
    // The handler runs before the lower-casing and the look at the disk, which use what fileName_
    // holds after it.
    if (OnAsSigned) OnAsSigned(*this, fileName_);
    if (LowerCasesFileNames()) fileName_ = text::LowerAscii(fileName_);
    // A folder of that name is not a table file.
    fileIsExist_ = KindOfPath(PathFromUtf8(fileName_)) == PathKind::kFile;
}

std::string TqdDBF::Password() const {
    return text::LowerAscii(password_);
}

bool TqdDBF::CurrentRecDeleted() const {
    // The buffer is empty while no table is open, and the answer is then false.
    return !recordBuffer_.empty() && recordBuffer_[0] == layout::kDeletedRecord;
}

const FieldDescriptor& TqdDBF::FieldDef(int Posit) const {
    // Posit counts from 1. For 0 the subtraction gives -1, which becomes the largest size_t, and
    // at throws.
    return fieldDefs_.at(static_cast<std::size_t>(Posit - 1));
}

std::int32_t TqdDBF::RecordCount() const {
    return header_.RecordCount();
}

// Fills one descriptor in memory; WriteNewTable puts it in a file later. A refused definition
// leaves the earlier one at that position as it was.
bool TqdDBF::DefineField(std::uint8_t Posit, const std::string& Name, char FieldType,
                         std::uint8_t Len, std::uint8_t Places, const std::string& IDXName,
                         TFieldReq Req, TSortByIndex Sort) {
    const std::string name = text::UpperAscii(text::Trim(Name));
    const char type = text::UpperAscii(std::string(1, FieldType))[0];
    if (name.empty() || kFieldTypes.find(type) == std::string_view::npos || Len == 0 || Posit < 1 ||
        Posit > layout::kMaxFields) {
        ReportError("Bad field definition");
        return false;
    }
    auto& bytes = fieldDefs_[static_cast<std::size_t>(Posit - 1)].bytes;
    // Clears what an earlier definition left, so that a shorter name ends in a zero byte and a
    // field without an index name has none.
    bytes.fill(0);
    // A longer name is cut; one that fills the whole width has no zero byte after it, which
    // NameView allows for.
    std::memcpy(&bytes[layout::kFieldName], name.data(), std::min(name.size(), layout::kNameSize));
    bytes[layout::kFieldType] = static_cast<std::uint8_t>(type);
    const std::uint8_t fixed = FixedLength(type);
    // A D field given length 20 is stored with 8. The check above refuses a Len of 0 for these
    // types too.
    bytes[layout::kFieldLength] = fixed != 0 ? fixed : Len;
    bytes[layout::kFieldPlaces] = type == 'F' ? Places : 0;
    bytes[layout::kFieldReq] = static_cast<std::uint8_t>(Req);
    bytes[layout::kFieldSort] = static_cast<std::uint8_t>(Sort);
    if (!IDXName.empty()) {
        const std::string idx = IdxNameOf(IDXName);
        std::memcpy(&bytes[layout::kIdxName], idx.data(), layout::kNameSize);
    }
    return true;
}

void TqdDBF::CreateTable(const std::string& TableName, std::uint16_t DataLength,
                         std::uint16_t FieldCount) {
    WriteNewTable(TableName, DataLength, FieldCount, nullptr);
}

void TqdDBF::CreateTableLike(const std::string& TableName, std::uint16_t DataLength,
                             std::uint16_t FieldCount, const TableHeader& Model) {
    WriteNewTable(TableName, DataLength, FieldCount, &Model);
}

// Writes the header, the descriptors and the two end bytes in file order, and leaves the table
// closed whether or not that worked. The record count stays 0 from the fresh header.
void TqdDBF::WriteNewTable(const std::string& TableName, std::uint16_t DataLength,
                           std::uint16_t FieldCount, const TableHeader* model) {
    if (fileIsOpen_) Close();
    const std::uint32_t headerLength = layout::HeaderLengthFor(FieldCount);
    // The extra byte is the deletion flag. The sum is made in 32 bits, so a DataLength of 65535
    // gives 65536 and is refused instead of wrapping to 0.
    const std::uint32_t recordLength = DataLength + 1u;
    if (headerLength > layout::kMaxHeaderLength || recordLength > layout::kMaxRecordLength)
        throw std::length_error("table header or record longer than 65535 bytes");

    header_ = TableHeader{};
    header_.bytes[layout::kVersion] = layout::kVersionWritten;
    header_.SetDate(Today());
    layout::PutU16(&header_.bytes[layout::kHeaderLength], static_cast<std::uint16_t>(headerLength));
    layout::PutU16(&header_.bytes[layout::kRecordLength], static_cast<std::uint16_t>(recordLength));
    // Takes from the model only the bytes the engine does not use itself, so the version, date and
    // lengths set above stay.
    for (std::size_t i = 0; model && i < layout::kHeaderSize; ++i)
        if (!layout::UsedHeaderByte(i)) header_.bytes[i] = model->bytes[i];
    fileName_ = TableName;

    // Refused before the file is touched: an existing file of that name stays whole.
    if (FieldCount > layout::kMaxFields) {
        ReportError("Cannot create new DBF file");
        return;
    }
    auto file = TableFile::Open(TableName, TableFile::Mode::kCreate);
    // Counts as open while the OnMakeFields handler runs; cleared again before returning.
    fileIsOpen_ = file != nullptr;
    static constexpr std::uint8_t kEnd[] = {layout::kEndOfDescriptors, layout::kEndOfFile};
    // Stops at the first step that fails. The result of Close belongs to it, since a write error
    // may show only there.
    const bool written = file && file->WriteAt(0, header_.bytes.data(), layout::kHeaderSize) &&
                         WriteDescriptors(*file, FieldCount) &&
                         file->WriteAt(layout::DescriptorOffset(FieldCount), kEnd, sizeof kEnd) &&
                         file->Close();
    // Closes the file when the chain stopped before its Close.
    file.reset();
    if (!written) ReportError("Cannot create new DBF file");
    fileIsOpen_ = false;
}

bool TqdDBF::WriteDescriptors(TableFile& file, std::uint16_t FieldCount) {
    for (int i = 1; i <= FieldCount; ++i) {
        auto& bytes = fieldDefs_[static_cast<std::size_t>(i - 1)].bytes;
        // With a handler, each descriptor is built from its answers and replaces what DefineField
        // stored. The answers are stored without DefineField's checks and fixed lengths.
        if (OnMakeFields) {
            bytes.fill(0);
            charay11 name{};
            charay11 idxName{};
            char type = '\0';
            std::uint8_t length = 0;
            std::uint8_t places = 0;
            auto req = TFieldReq::dbfUnique;
            auto sort = TSortByIndex::dbfAscending;
            OnMakeFields(*this, i, name, type, length, places, idxName, req, sort);
            // Taken over the whole array, zero bytes included, so a short name arrives padded with
            // zeros.
            const std::string upperName =
                text::UpperAscii(std::string_view(name.data(), name.size()));
            std::memcpy(&bytes[layout::kFieldName], upperName.data(), layout::kNameSize);
            bytes[layout::kFieldType] =
                static_cast<std::uint8_t>(text::UpperAscii(std::string(1, type))[0]);
            bytes[layout::kFieldLength] = length;
            bytes[layout::kFieldPlaces] = places;
            bytes[layout::kFieldReq] = static_cast<std::uint8_t>(req);
            bytes[layout::kFieldSort] = static_cast<std::uint8_t>(sort);
            // Copied as given, so the handler must supply the stored form itself: the base
            // right-aligned, then the extension without a dot, as in "    DATAIX ".
            std::memcpy(&bytes[layout::kIdxName], idxName.data(), layout::kNameSize);
        }
        if (!file.WriteAt(layout::DescriptorOffset(i - 1), bytes.data(), layout::kDescriptorSize))
            return false;
    }
    return true;
}

bool TqdDBF::Open() {
    if (fileIsOpen_) Close();
    // A missing file gives false without a report, unlike the failures below.
    if (!fileIsExist_) return false;
    std::string pass;
    if (OnPassword) OnPassword(*this, pass);
    // Compared exactly, letter case included, and before the file is touched. Without a stored
    // password the handler's answer does not matter.
    if (!password_.empty() && pass != password_) {
        ReportError("No password match");
        return false;
    }
    openedMode_ = openMode_;
    // State gathered for a table opened earlier must not be applied to this one.
    indexRefusals_.reset();
    gatheredKeys_.reset();
    const auto mode = openMode_ == TOpenMode::dbfReadOnlyFile ? TableFile::Mode::kRead
                                                              : TableFile::Mode::kReadWrite;
    tableFile_ = TableFile::Open(fileName_, mode);
    knownFileSize_ = 0;
    fileIsOpen_ = tableFile_ != nullptr;
    // The second handle is kept for local files only, because one kept open over a network weakens
    // the lock flag. Failing to get it does not fail the opening: headerFile_ stays null.
    if (fileIsOpen_ && !tableFile_->IsRemote()) headerFile_ = TableFile::Open(fileName_, mode);
    // The order matters: the file must be there before it is read, and ReadDescriptors checks its
    // findings against the header read just before.
    if (!fileIsOpen_ ||
        tableFile_->ReadAt(0, header_.bytes.data(), layout::kHeaderSize) != layout::kHeaderSize ||
        !ReadDescriptors()) {
        ReportError("Cannot open DBF file");
        // Not Close, which would write an end mark and a date into a file that was never accepted,
        // and call OnClosed.
        ReleaseTable();
        return false;
    }
    if (OnOpened) OnOpened(*this, true);
    return true;
}

// Reads descriptors up to the 0x0D, checks that the header and record lengths hold them,
// and loads the first record when there is one.
bool TqdDBF::ReadDescriptors() {
    fieldCount_ = 0;
    for (;;) {
        std::array<std::uint8_t, layout::kDescriptorSize> block{};
        const std::size_t got =
            tableFile_->ReadAt(layout::DescriptorOffset(fieldCount_), block.data(), block.size());
        if (got == 0) return false;
        // Tested before the block's size, because in a table without records the last block is
        // only the terminator and the end mark, two bytes.
        if (block[0] == layout::kEndOfDescriptors) {
            if (!LayoutFitsRecord()) return false;
            recordBuffer_.assign(header_.RecordLength(), ' ');
            const bool noRecords = got == 2 && block[1] == layout::kEndOfFile;
            if (!noRecords) GoToRecord(0);
            return true;
        }
        // A block cut short, or one descriptor more than fieldDefs_ is meant to hold, refuses the
        // table; the second test also bounds the index below.
        if (got < block.size() || fieldCount_ == layout::kMaxFields) return false;
        fieldDefs_[static_cast<std::size_t>(fieldCount_++)].bytes = block;
    }
}

// A damaged or hostile header must not place records over the descriptors or fields
// outside the record.
bool TqdDBF::LayoutFitsRecord() const {
    // Starts at 1 for the deletion flag: fields of 8 and 10 need a record of at least 19. Longer
    // records and headers are accepted.
    std::uint32_t fieldsLength = 1;
    for (int i = 1; i <= fieldCount_; ++i) fieldsLength += FieldDef(i).Length();
    return header_.HeaderLength() >=
               layout::HeaderLengthFor(static_cast<std::uint32_t>(fieldCount_)) &&
           header_.RecordLength() >= fieldsLength && header_.RecordCount() >= 0;
}

void TqdDBF::Close() {
    lockTurn_.reset();
    if (!tableFile_) return;
    const bool readOnlyFile = FileReadOnly();
    // Looked at first without a turn, so a file that ends properly is closed without waiting for
    // other writers. PutEndMarkBack looks again once the turn is held.
    if (!EndsWithMark()) {
        // During a writer's turn: another writer may be appending where the mark goes. A
        // file packed meanwhile is no longer the table: its mark is not wanted.
        const WriterTurn turn(*this, WriterTurn::Replaced::kSkip);
        if (turn.MayWrite()) PutEndMarkBack();
        if (!tableFile_) {  // gone while the turn waited with it closed (Windows)
            if (OnClosed) OnClosed(*this);
            return;
        }
    }
    // Must come before the handles are closed.
    if (!readOnlyFile) StampDate();
    // A close that fails may have lost written records (a network drive reports it here).
    if (!tableFile_->Close()) ReportError("Error closing DBF file");
    gatheredKeys_.reset();
    tableFile_.reset();
    headerFile_.reset();
    fileIsOpen_ = false;
    // The handler finds the table closed, but the last record is still in the buffer, which is
    // cleared only afterwards.
    if (OnClosed) OnClosed(*this);
    recordBuffer_.clear();
}

bool TqdDBF::EndsWithMark() {
    std::uint8_t last = 0;
    const auto size = tableFile_->Size();
    // The size test keeps an empty file from being read at offset -1.
    return size && *size > 0 && tableFile_->ReadAt(*size - 1, &last, 1) == 1 &&
           last == layout::kEndOfFile;
}

void TqdDBF::PutEndMarkBack() {
    if (EndsWithMark()) return;  // another writer closed it off meanwhile
    const auto size = tableFile_->Size();
    // Where this table may not write, the missing mark is only reported and the file left as it
    // is.
    if (!size || *size == 0 || readOnly_ || FileReadOnly() || IsLocked()) {
        ReportError("Missing EOF mark");
        return;
    }
    if (saveOnClose_) Post(currentRec_);
    // Measured anew, since Post may have changed the file's length; the mark goes right after its
    // last byte.
    const auto end = tableFile_->Size();
    if (!end || !tableFile_->WriteAt(*end, &layout::kEndOfFile, 1)) ReportError("Missing EOF mark");
}

// Drops the handles and buffers without writing, reporting or calling OnClosed.
void TqdDBF::ReleaseTable() {
    gatheredKeys_.reset();
    tableFile_.reset();
    headerFile_.reset();
    fileIsOpen_ = false;
    recordBuffer_.clear();
}

}  // namespace vkm::dbf
