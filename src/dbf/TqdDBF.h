#pragma once
// TqdDBF: one dBASE-style table file, read and written in place, one record at a time.
//
// Texts (field names, values, messages) are byte strings in Windows-1250; the
// component converts nothing. File names are paths in UTF-8.
// Typical use, writing: DefineField 1..n, CreateTable, SetFileName, Open, then per row
// SetField for each field and Append, Close. Reading: SetFileName, Open, then
// RecordCount times GetField for each field and Next, Close.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/MemoEntries.h"
#include "dbf/TableFiles.h"
#include "dbf/TableHeader.h"

namespace vkm::dbf {

enum class TPostAct : std::uint8_t { dbfNew, dbfUpdate };

// Eleven characters: a field name or an IDX name as they stand in a descriptor.
using charay11 = std::array<char, 11>;

// The items of an index list as OnAltSort sees them, in ascending key order: each a
// blank, the key (full width), the byte 0x01 and the record number in decimal digits.
// A handler may reorder them; each item must keep that form.
using TStringList = std::vector<std::string>;

// Result codes of Post and Delete.
inline constexpr std::uint8_t kRecordWritten = 0;  // Post, Delete: done
inline constexpr std::uint8_t kTableLocked = 1;    // lock flag set; Delete: also refused or failed
inline constexpr std::uint8_t kPostCancelled = 2;  // Post: OnChange cancelled
inline constexpr std::uint8_t kWriteRefused = 3;   // read-only or closed table; Post: also failed

// How Open opens the table file (the OpenMode property).
enum class TOpenMode : std::uint8_t {
    dbfReadWrite,  // as always: records are written, Close stamps the date and repairs the end
    // Reading only: the file is opened for reading and never written, so a file without
    // write permission opens and stays byte for byte as it was. Record writes are refused
    // as ReadOnly refuses them (Post and Delete 3, Append nothing); Close neither repairs
    // the end mark (it reports "Missing EOF mark" as ReadOnly does) nor stamps the date;
    // Lock answers false and Unlock, StampDate, IncRecordCount and DropMdx write nothing.
    dbfReadOnlyFile,
};

// For each of `Fields`, the descriptors of the table TableName, why its index file may not
// be written, as the report to give; empty where it may. A field's index file is its own:
// not the table, its file store or a file named as either, nor a file another of the
// fields or another table in the folder names. Names compare as the folder compares them,
// without regard to letter case where it ignores case.
std::vector<std::string> IndexFileRefusals(const std::string& TableName,
                                           const std::vector<FieldDescriptor>& Fields);

// Where reports go when a component has no OnError / OnWarn handler: the desktop
// program shows error and warning boxes, command-line tools print. Until set, both
// print to standard error.
using Reporter = std::function<void(const std::string& message)>;
void SetDefaultReporters(Reporter error, Reporter warning);

class GatheredKeys;
class IndexList;
struct MemoStoreEnd;
class TableFile;
class WriterTurn;

class TqdDBF {
  public:
    using TNotifyEvent = std::function<void(TqdDBF& Sender)>;
    using TDBFError = std::function<void(TqdDBF& Sender, const std::string& ErrorMsg)>;
    using TDBFMakeItems = std::function<void(
        TqdDBF& Sender, int Posit, charay11& INname, char& IWhat, std::uint8_t& ILen,
        std::uint8_t& IPlaces, charay11& IDXName, TFieldReq& Req, TSortByIndex& Sort)>;
    using TDBFAssigned = std::function<void(TqdDBF& Sender, std::string& FName)>;
    using TDBFPassword = std::function<void(TqdDBF& Sender, std::string& Pass)>;
    using TDBFOpened = std::function<void(TqdDBF& Sender, bool IsOpened)>;
    using TDBFNavigate = std::function<void(TqdDBF& Sender, std::int32_t Position)>;
    using TDBFActualize = std::function<void(TqdDBF& Sender, TPostAct Status)>;
    using TDBFChange = std::function<void(TqdDBF& Sender, bool& Cancel)>;
    using TDBFConfirm = std::function<void(TqdDBF& Sender, bool& Confirm)>;
    using TDBFAltSort = std::function<void(TqdDBF& Sender, TStringList& TblIdx)>;
    using TDBFProgress =
        std::function<void(TqdDBF& Sender, const std::string& Operace, int Progress)>;
    using TDBFQuery =
        std::function<void(TqdDBF& Sender, const std::string& IdxName, const std::string& IdxField,
                           const std::string& Key, bool& Accept, bool& Cancel)>;

    TqdDBF();
    virtual ~TqdDBF();
    TqdDBF(const TqdDBF&) = delete;
    TqdDBF& operator=(const TqdDBF&) = delete;

    // --- Properties ---
    const std::string& FileName() const { return fileName_; }
    // Closes an open table, fires OnAsSigned, lower-cases the name where file names
    // ignore case (Windows), and notes whether the file exists.
    void SetFileName(const std::string& Value);
    bool FileIsOpen() const { return fileIsOpen_; }
    // Whether the file existed when FileName was last set.
    bool FileIsExist() const { return fileIsExist_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    // Takes effect at the next Open; dbfReadWrite by default.
    TOpenMode OpenMode() const { return openMode_; }
    void SetOpenMode(TOpenMode value) { openMode_ = value; }
    bool SaveOnClose() const { return saveOnClose_; }
    void SetSaveOnClose(bool value) { saveOnClose_ = value; }
    bool StoreByIndex() const { return storeByIndex_; }
    void SetStoreByIndex(bool value) { storeByIndex_ = value; }
    // Reads back lower-cased; Open compares OnPassword's answer with the text as set.
    std::string Password() const;
    void SetPassword(const std::string& value) { password_ = value; }
    // The record buffer holds a record marked deleted (only meaningful while open).
    bool CurrentRecDeleted() const;

    // --- State ---
    const TableHeader& Header() const { return header_; }
    int FieldCount() const { return fieldCount_; }
    // Descriptor Posit, 1-128: the open table's fields, or those defined for CreateTable.
    const FieldDescriptor& FieldDef(int Posit) const;
    std::int32_t CurrentRec() const { return currentRec_; }
    // Records in the header, deleted ones included.
    std::int32_t RecordCount() const;

    // --- Defining, creating, opening ---
    virtual bool DefineField(std::uint8_t Posit, const std::string& Name, char FieldType,
                             std::uint8_t Len, std::uint8_t Places, const std::string& IDXName,
                             TFieldReq Req, TSortByIndex Sort);
    // Writes a new empty table from descriptors 1..FieldCount and leaves it closed.
    // DataLength is the sum of the field lengths. Throws std::length_error when the
    // header or record length would exceed 65535.
    virtual void CreateTable(const std::string& TableName, std::uint16_t DataLength,
                             std::uint16_t FieldCount);
    // The same for a copy of a table whose header is `Model`: the new header keeps the
    // bytes the component does not use itself (version, code-page mark, reserved bytes)
    // as the model has them, for the programs that read them.
    void CreateTableLike(const std::string& TableName, std::uint16_t DataLength,
                         std::uint16_t FieldCount, const TableHeader& Model);
    virtual bool Open();
    virtual void Close();

    // --- Header operations: through a handle of the open table, else a new open of FileName ---
    virtual bool IsLocked();
    // Sets the lock flag and keeps the writers' turn until Unlock or Close, so that other
    // writers wait for it; the record count is then the file's. False when the flag is
    // set already (by this object too) or cannot be set.
    virtual bool Lock();
    virtual void Unlock();
    // Closes the table's file at once, writing nothing more, and keeps the turn Lock took
    // until Unlock or Close: for a program that puts a new file in place of the table
    // where a file held open cannot be replaced (Windows, where the turn is kept on a lock
    // file beside the table).
    void CloseKeepingTurn();
    // Raises the record count in the file and in Header; false when it could not.
    bool IncRecordCount();
    void StampDate();
    virtual void DropMdx(const std::string& TableName);

    // --- Records ---
    virtual void GoToRecord(std::int32_t RecNo);
    void First();
    void Next();
    // Loads the records from First on into the record buffer one after another, as
    // GoToRecord loads each, reading the file in blocks of about 1 MB, and calls Visit
    // after each; stops when Visit returns false or after the last whole record the file
    // holds of those the header counts. The number of records loaded; the last of them
    // is current.
    std::int32_t ScanRecords(std::int32_t First,
                             const std::function<bool(std::int32_t RecNo)>& Visit);
    // The records ScanRecords would load, handed over as read, a block at a time, and
    // none loaded: Take gets the block's records one after another as the file holds them,
    // their number and the number of the first; false from it stops the scan. The record
    // buffer and the current record stay as they are.
    using BlockTake =
        std::function<bool(std::string_view Records, std::size_t Count, std::int32_t First)>;
    void ScanRecordBlocks(std::int32_t First, const BlockTake& Take);
    // Records marked deleted among the whole records the file holds of those the header
    // counts, read as ScanRecords reads them; the record buffer is left as it is. -1 when
    // a read fails before the last of them.
    std::int32_t DeletedRecordCount();
    // The field's full-width text; empty for an unknown name. Names match regardless of case.
    virtual void GetFieldRaw(const std::string& FieldName, std::string& Value);
    // The same, trimmed.
    void GetField(const std::string& FieldName, std::string& Value);
    // Field i's (1-based) full-width text, found by its number: no name to look up.
    std::string FieldText(int i) const;
    std::string GetField(const std::string& FieldName);
    // Pads or cuts Value to the field in the record buffer; no file access.
    virtual void SetField(const std::string& FieldName, const std::string& Value);
    // The record buffer as the file holds a record: the deletion flag, then the fields.
    const std::string& RecordBytes() const { return recordBuffer_; }
    // Puts a record of the same layout into the record buffer whole, as RecordBytes gave
    // it (cut or padded with blanks to the buffer's length); no file access.
    void SetRecordBytes(std::string_view Bytes);
    virtual void Append();
    // Appends Count records under one hold of the lock flag, for a writer filling a table
    // nobody else writes meanwhile (an export). FillRecord(r) sets the fields of new
    // record r (0 to Count - 1) in the record buffer, as SetField before Append does;
    // false from it stops the run. The records and the end mark go to the file in large
    // writes, then the header once, with the new count and date. No record events fire.
    // True when all Count records were added; false when none was: refused as Append
    // refuses (read-only, closed or locked table), with StoreByIndex and an index file
    // named (Append keeps those), when FillRecord stopped, or when a write failed
    // ("Cannot add new item"). The table then keeps its count and end mark.
    bool AppendRecords(std::int32_t Count, const std::function<bool(std::int32_t)>& FillRecord);
    // The same for records given whole, as the file holds them (RecordLength bytes each,
    // deletion flag first, written as given); false, with "Cannot add new item", when
    // Records is no whole number of records.
    bool AppendRecordBytes(std::string_view Records);
    // Appends Count records as Count calls of Append would, in one writer's turn and with
    // each index file read once and rewritten once for all of them: the same table and index
    // files. FillRecord(r) sets the fields of record r (0 to Count - 1) in the record buffer;
    // no record events fire. Where one Append per record would not file every record the
    // same way (an index file that cannot be read or used, a record a unique index refuses,
    // an OnAltSort handler), nothing is written or reported and nullopt is returned, for the
    // caller to append one by one. Otherwise whether the records were added: all or none,
    // as AppendRecords adds them; an index file that cannot be rewritten after that keeps
    // its old entries ("Cannot open IDX").
    std::optional<bool> AppendFiled(std::int32_t Count,
                                    const std::function<bool(std::int32_t)>& FillRecord);
    // For a new table one writer fills from its first record on (a packed copy): from here
    // until Close, the keys of every index the fields name are taken from the records
    // AppendRecordBytes adds, so that Reindex writes the index files without reading the
    // records back. Room for Expected records is made at once. Any other write of a record,
    // or a record another writer added, makes Reindex read the table as it always does.
    void GatherIndexKeys(std::int32_t Expected);
    virtual std::uint8_t Post(std::int32_t RecNo);
    virtual void UpdateCurrent();
    virtual std::uint8_t Delete(std::int32_t RecNo);
    // Loads each of RecNos in turn and marks it deleted as Delete marks the record buffer,
    // under one hold of the lock flag, then takes all of them out of each index file in
    // one rewrite. Stops at the first record that cannot be loaded or written (reported)
    // or that OnDelete keeps; the number marked, all of which leave the indexes.
    std::size_t DeleteRecords(const std::vector<std::int32_t>& RecNos);

    // --- Index files: one per field that names one, in the table's folder ---
    // Refiles record RecNo with the buffer's values in every index (only with
    // StoreByIndex). All unique indexes are checked first: false, with "Duplicate in
    // Unique" and no index file changed, when one refuses the record.
    virtual bool UpdateIndexes(std::int32_t RecNo);
    // Removes record RecNo from every index, StoreByIndex or not.
    virtual void RemoveFromIndexes(std::int32_t RecNo);
    // Builds the index file IdxFileName (full path) of the field whose trimmed stored name
    // is FieldName exactly, from all records; the last record is current afterwards.
    // A FieldName that matches no field reports "Cannot create IDX" and writes nothing;
    // so does, with "Cannot use IDX", a file that is the table or its file store or is
    // named as a table or a file store.
    virtual void MakeIndex(const std::string& IdxFileName, const std::string& FieldName);
    // Rebuilds every field's index under the lock flag; false when the table is locked.
    // A table without records gets empty index files.
    virtual bool Reindex();
    // Offers each key of the index file IdxName (in the table's folder) of FieldName to
    // OnQuery; every accepted entry loads its record and fires OnFound. The field is the
    // first whose stored name is FieldName upper-cased or, failing that, the first whose
    // name matches it regardless of case (foreign tables keep lower-case names).
    virtual void SearchByKey(const std::string& IdxName, const std::string& FieldName);

    // --- Checking the open table against its file ---
    // The whole records the file holds after the header (an end mark after them is no
    // record), at most the largest count; -1 when the file ends inside its header or its
    // size cannot be read.
    std::int64_t RecordsHeld();
    // What is wrong with the index file of field Posit against the records the file holds,
    // one finding each; empty when it lists every live record once under its key, in its
    // order, and nothing else. The last record read is current afterwards.
    std::vector<std::string> CheckIndex(int Posit);
    // Sets the record count to RecordsHeld, cuts off the bytes after those records and puts
    // the end mark after them, under the lock flag; false when the table is locked or
    // read-only, or (reported) when the file cannot be written.
    bool RepairRecordCount();

    // --- The memo store: FileName with the extension ".DBT"; no open table needed ---
    // Appends the file SrcFileName under Id with its extension and modification time;
    // false without a message when there is no such file. A file of 2 GiB or more does
    // not fit the entry and is refused with "Error of memo opening".
    virtual bool StoreMemoFile(std::int32_t Id, const std::string& SrcFileName);
    // Writes the first present entry with Id out as DstFileName with its extension
    // replaced by the stored one (a file stored without one comes back without one), cut
    // to Capacity characters, and sets the stored modification time. DstFileName becomes
    // the name written. False when Id is not there or the output cannot be written.
    virtual bool ExtractMemoFile(std::int32_t Id, std::string& DstFileName,
                                 std::size_t Capacity = 255);
    // Marks the first present entry with Id deleted; false when it is not there.
    virtual bool DeleteMemoFile(std::int32_t Id);
    // Every entry of the store in file order, deleted ones included; the stored bytes are
    // not read. A missing or damaged store reports "Error of memo opening" and gives
    // false, Entries then holding the entries before the damage.
    virtual bool ListMemoFiles(std::vector<TMemoEntry>& Entries);
    // The store's file name: FileName with the extension ".DBT".
    std::string MemoStoreFileName() const;
    // How much of the store can be read; false when it cannot be read.
    bool MeasureMemoStore(MemoExtent& Extent);
    // In the writers' turn, cuts off what follows the entries that can be read, which a
    // later entry would otherwise follow unreadably; Extent as the store was before.
    // False ("Error of memo opening") when it cannot.
    bool RepairMemoStore(MemoExtent& Extent);

    // --- Reporting: OnError / OnWarn, or the default reporters ---
    void ReportError(const std::string& Msg);
    void ReportWarning(const std::string& Msg);

    // --- Events ---
    TDBFError OnError;
    TDBFError OnWarn;
    TDBFMakeItems OnMakeFields;
    TDBFAssigned OnAsSigned;
    TDBFPassword OnPassword;
    TDBFOpened OnOpened;
    TNotifyEvent OnClosed;
    TNotifyEvent OnLoaded;
    TDBFNavigate OnNavigate;
    TDBFActualize OnActualize;
    TDBFChange OnChange;
    TNotifyEvent OnChanged;
    TNotifyEvent OnAdded;
    TDBFConfirm OnDelete;
    TNotifyEvent OnDeleted;
    TDBFAltSort OnAltSort;
    TDBFProgress OnProgress;
    TDBFQuery OnQuery;
    TNotifyEvent OnFound;

    // The local date stamped into the header; tests fix it.
    std::function<TableDate()> Today = LocalToday;

  private:
    friend class WriterTurn;

    struct FieldSpan;  // a field's descriptor and where it starts in a record
    FieldSpan FindField(const std::string& FieldName) const;
    // Where field i (1-based) starts in a record.
    std::size_t FieldOffset(int i) const;
    void WriteNewTable(const std::string& TableName, std::uint16_t DataLength,
                       std::uint16_t FieldCount, const TableHeader* model);
    bool WriteDescriptors(TableFile& file, std::uint16_t FieldCount);
    bool ReadDescriptors();
    bool LayoutFitsRecord() const;
    // MakeIndex of field Posit (1-based): by position, as check reads it, where names
    // repeat in a damaged header. From the keys gathered of the records where they cover
    // all of them, else from the records read.
    void MakeIndexOfField(const std::string& IdxFileName, int Posit,
                          GatheredKeys* gathered = nullptr);
    // Adds the keys of field Posit of the first `records` records to `list`, read from the
    // file; `refused` gets each a unique index leaves out. The last progress percentage.
    int ScanKeys(IndexList& list, int Posit, std::int32_t records,
                 const std::function<void(std::int32_t RecNo)>& refused);
    bool WriteRecord(std::int32_t RecNo);
    // Whether record RecNo is marked deleted in the file; false when it cannot be read.
    bool MarkedDeletedOnFile(std::int32_t RecNo);
    // Refiles record RecNo in every index around `write`, which writes the record: the
    // indexes are read and checked first and written only when `write` succeeded. False,
    // with nothing written and `write` not called, when a unique index refuses the record.
    bool RefileAround(std::int32_t RecNo, const std::function<bool()>& write);
    // In the lock: OnDelete and, where it lets the record go, the deletion mark written
    // from the record buffer (reported when it cannot be), `afterWrite` once it is, and
    // OnDeleted. Whether the mark was written.
    bool MarkDeleted(std::int32_t RecNo, const std::function<void()>& afterWrite);
    // Takes the records RecNos out of every index file, StoreByIndex or not.
    void RemoveAllFromIndexes(std::vector<std::int32_t> RecNos);
    // The end of the file before a record goes over it at `position`.
    struct EndBeforeAppend;
    EndBeforeAppend EndBefore(std::int64_t position);
    // Puts back what an Append that added nothing changed: the count it raised to
    // `raised`, and the file's end as `end` was.
    void TakeBackAppend(std::int32_t raised, const EndBeforeAppend& end);
    bool PutCountBack(std::int32_t raised);
    bool KeepsIndexes() const;
    // Writes new records from `at` and the end mark after them, moving `at` past the mark
    // and setting `touched` once it wrote anything; false, reported, when a write failed.
    using RecordWriter = std::function<bool(std::int64_t& at, bool& touched)>;
    // Count records given whole (deletion flag first) as AppendRecordBytes appends them,
    // index files or not.
    bool AppendWholeRecords(std::string_view Records);
    bool AppendRun(std::int32_t Count, const RecordWriter& writeRecords);
    bool WriteNewRecords(std::int64_t end, std::int32_t first, std::int32_t Count,
                         const RecordWriter& writeRecords, bool& touched);
    bool WriteFilledRecords(std::int64_t& at, std::int32_t Count,
                            const std::function<bool(std::int32_t)>& FillRecord, bool& touched);
    void AbandonNewRecords(std::int64_t end, bool touched);
    void ShowWritten(std::int32_t RecNo);
    // GoToRecord, telling whether the whole record was read.
    bool LoadRecord(std::int32_t RecNo);
    // Header operations a record write makes while it holds the table. Each leaves out
    // the read that the plain operation makes first, since the caller has just read the
    // header: the bytes written are those of the plain operation.
    // The open table's handle for header operations; none for a closed table.
    TableFile* HeaderHandle() const;
    std::optional<TableHeader> HeaderOnFile();  // nullopt: unreachable, warned
    // For a write in the caller's turn: the count becomes the file's; false when the header
    // cannot be read or the lock flag is set.
    bool ReadCountForWrite();
    bool SetLockFlag();    // the caller found the flag clear
    void ClearLockFlag();  // the caller set the flag
    bool RaiseRecordCount(std::optional<std::int32_t> fileCount);
    void StampDateUnderLock();
    void WriteDate(bool headerKnown);
    // Runs `body` with the lock flag set (the caller found it clear) and clears it after,
    // also when `body` throws.
    template <typename Body>
    auto WhileLocked(Body body);
    template <typename Take>
    void ReadRecordBlocks(std::int32_t First, Take take);
    std::string IndexPathOf(const std::string& indexFileName) const;
    // Why field i's (1-based) index file may not be written; empty where it may. Found
    // once per Open.
    const std::string& IndexRefusal(int i);
    // Writes an index file of no entries ("Cannot create IDX" when it cannot).
    void EmptyIndex(const std::string& IdxFileName);
    std::string FolderOfTable() const;
    bool CanWrite() const;
    // The table is open for reading only: nothing may be written to the file.
    bool FileReadOnly() const { return fileIsOpen_ && openedMode_ == TOpenMode::dbfReadOnlyFile; }
    void ReleaseTable();
    bool EndsWithMark();
    // Writes the end mark after the last record, or reports why it cannot.
    void PutEndMarkBack();

    std::string fileName_;
    bool fileIsOpen_ = false;
    bool fileIsExist_ = false;
    bool readOnly_ = false;
    TOpenMode openMode_ = TOpenMode::dbfReadWrite;
    TOpenMode openedMode_ = TOpenMode::dbfReadWrite;  // the mode of the open file
    bool saveOnClose_ = false;
    bool storeByIndex_ = false;
    std::string password_;

    TableHeader header_;
    std::array<FieldDescriptor, 128> fieldDefs_{};
    int fieldCount_ = 0;
    std::string recordBuffer_;
    std::int32_t currentRec_ = 0;
    std::unique_ptr<TableFile> tableFile_;
    // The second handle of the header operations, kept from Open to Close; none on a
    // network file system, where they go through tableFile_: never through the name, which
    // another program may have renamed or replaced meanwhile.
    std::unique_ptr<TableFile> headerFile_;
    std::optional<std::vector<std::string>> indexRefusals_;
    // The table file is at least this long: a record write within it needs no size query.
    std::int64_t knownFileSize_ = 0;
    int writerTurns_ = 0;  // WriterTurns taken and not yet ended
    // The writer's turn Lock took, kept until Unlock or Close.
    std::unique_ptr<WriterTurn> lockTurn_;
    // The index keys of the records appended since GatherIndexKeys, until Close.
    std::unique_ptr<GatheredKeys> gatheredKeys_;
    // Where the memo store was whole after this object's last store into it.
    std::unique_ptr<MemoStoreEnd> memoEnd_;
};

}  // namespace vkm::dbf
