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
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vkm::dbf {

enum class TPostAct : std::uint8_t { dbfNew, dbfUpdate };
// Whether a field's index refuses or accepts equal keys.
enum class TFieldReq : std::uint8_t { dbfUnique, dbfDuplicates };
// The order in which a field's index file is written.
enum class TSortByIndex : std::uint8_t { dbfAscending, dbfDescending, dbfAlternative };

// Eleven characters: a field name or an IDX name as they stand in a descriptor.
using charay11 = std::array<char, 11>;

// The items of an index list as OnAltSort sees them, in ascending key order: each a
// blank, the key (full width), the byte 0x01 and the record number in decimal digits.
// A handler may reorder them; each item must keep that form.
using TStringList = std::vector<std::string>;

// A record's first byte as the file holds it (RecordBytes, ScanRecordBlocks): its mark.
inline constexpr char kLiveRecordMark = 0x20;
inline constexpr char kDeletedRecordMark = 0x2A;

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

// A file name as the component takes it (UTF-8) made into a path.
std::filesystem::path PathFromUtf8(const std::string& utf8);

// Puts the finished file From in place of To by renaming it, durably: From's bytes reach
// the disk before the rename and the folder's entry after it, so that a crash leaves the
// old file or the whole new one. False with Error set when the rename or a flush fails;
// after a failed flush of the folder the new file is in place all the same.
bool ReplaceDurably(const std::filesystem::path& From, const std::filesystem::path& To,
                    std::error_code& Error);

// Files as the engine reaches them, for the tools that work beside its tables: the
// operating system's, or those a test keeps in memory in their place.
enum class PathKind : std::uint8_t { kNone, kFile, kFolder };
PathKind KindOfPath(const std::filesystem::path& Path);
std::optional<std::int64_t> FileSizeOf(const std::filesystem::path& Path);
// Up to `Size` bytes of the file from `Offset`; fewer at its end, none when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& Path, std::int64_t Offset, std::size_t Size);
// Copies the file From to To, which must not exist yet (file_exists otherwise); the copy
// is on the disk when this returns true.
bool CopyToNewFile(const std::filesystem::path& From, const std::filesystem::path& To,
                   std::error_code& Error);
bool MakeFolder(const std::filesystem::path& Path, std::error_code& Error);
// A second name To for the file From, where the file system has hard links; To must not
// exist yet.
bool LinkFile(const std::filesystem::path& From, const std::filesystem::path& To,
              std::error_code& Error);
// Renames From to To, replacing a file of that name.
bool RenamePath(const std::filesystem::path& From, const std::filesystem::path& To,
                std::error_code& Error);
// Removes a file, or a folder with everything in it; quietly, whatever remains.
void RemovePath(const std::filesystem::path& Path);
// To gets the access rights of From where the file system keeps them.
void CopyPermissions(const std::filesystem::path& From, const std::filesystem::path& To);

// A date as the header keeps it: year modulo 100, month 1-12, day 1-31.
struct TableDate {
    std::uint8_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    bool operator==(const TableDate&) const = default;
};
TableDate LocalToday();

// The 32-byte table header as read from or written to the file.
struct TableHeader {
    std::array<std::uint8_t, 32> bytes{};

    std::uint8_t Version() const;
    TableDate Date() const;
    std::int32_t RecordCount() const;
    std::uint16_t HeaderLength() const;  // offset of the first record
    std::uint16_t RecordLength() const;  // deletion flag + fields
    // File offset of record `recNo` (from 0), in 64 bits so no record number overflows it.
    std::int64_t RecordOffset(std::int32_t recNo) const;
    bool LockFlag() const;
    std::uint8_t MdxFlag() const;

    void SetDate(TableDate date);
    void SetRecordCount(std::int32_t count);
};

// One 32-byte field descriptor.
struct FieldDescriptor {
    std::array<std::uint8_t, 32> bytes{};

    std::string Name() const;  // up to the first zero byte, trimmed
    char Type() const;
    std::uint8_t Length() const;
    std::uint8_t Places() const;
    TFieldReq Req() const;
    TSortByIndex Sort() const;
    bool HasIndex() const;        // an IDX name is stored and not all blanks
    std::string IdxName() const;  // the 11 stored characters, empty without an index
    // The index file's name in the table's folder, e.g. DATA.IX; empty without an index.
    std::string IndexFileName() const;
};

// One entry of the memo store as ListMemoFiles gives it.
struct TMemoEntry {
    std::int32_t id = 0;
    std::string extension;  // the stored bytes up to the first zero byte, at most three
    std::int32_t size = 0;  // of the stored file, in bytes
    double modified = 0;    // local date and time in days since 30 December 1899
    bool present = true;    // false: deleted
};

// How much of a memo store can be read: the entries from its start up to the first that
// cannot (the store ends inside it or it claims a size past the end), and where they end.
struct MemoExtent {
    std::int32_t entries = 0;
    std::int64_t wholeBytes = 0;  // the bytes of those entries
    std::int64_t size = 0;        // of the store
    bool present = true;          // false: there is no store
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
    virtual std::uint8_t Post(std::int32_t RecNo);
    virtual void UpdateCurrent();
    virtual std::uint8_t Delete(std::int32_t RecNo);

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

    struct FieldSpan {
        const FieldDescriptor* def = nullptr;
        std::size_t offset = 0;
    };
    FieldSpan FindField(const std::string& FieldName) const;
    // Where field i (1-based) starts in a record.
    std::size_t FieldOffset(int i) const;
    void WriteNewTable(const std::string& TableName, std::uint16_t DataLength,
                       std::uint16_t FieldCount, const TableHeader* model);
    bool WriteDescriptors(TableFile& file, std::uint16_t FieldCount);
    bool ReadDescriptors();
    bool LayoutFitsRecord() const;
    bool WriteRecord(std::int32_t RecNo);
    // Whether record RecNo is marked deleted in the file; false when it cannot be read.
    bool MarkedDeletedOnFile(std::int32_t RecNo);
    // Refiles record RecNo in every index around `write`, which writes the record: the
    // indexes are read and checked first and written only when `write` succeeded. False,
    // with nothing written and `write` not called, when a unique index refuses the record.
    bool RefileAround(std::int32_t RecNo, const std::function<bool()>& write);
    // The end of the file before a record goes over it at `position`: its size and the
    // byte there (the end mark), -1 where there is none.
    struct FileEnd {
        std::int64_t size = -1;
        int byteAtRecord = -1;
    };
    FileEnd EndBefore(std::int64_t position);
    // Puts back what an Append that added nothing changed: the count it raised to
    // `raised`, and the file's end as `end` was.
    void TakeBackAppend(std::int32_t raised, const FileEnd& end);
    bool PutCountBack(std::int32_t raised);
    bool KeepsIndexes() const;
    // Writes new records from `at` and the end mark after them, moving `at` past the mark
    // and setting `touched` once it wrote anything; false, reported, when a write failed.
    using RecordWriter = std::function<bool(std::int64_t& at, bool& touched)>;
    bool AppendRun(std::int32_t Count, const RecordWriter& writeRecords);
    bool WriteNewRecords(std::int64_t end, std::int32_t first, std::int32_t Count,
                         const RecordWriter& writeRecords, bool& touched);
    bool WriteFilledRecords(std::int64_t& at, std::int32_t Count,
                            const std::function<bool(std::int32_t)>& FillRecord, bool& touched);
    void AbandonNewRecords(std::int64_t end, bool touched);
    void ShowWritten(std::int32_t RecNo);
    // Header operations a record write makes while it holds the table. Each leaves out
    // the read that the plain operation makes first, since the caller has just read the
    // header: the bytes written are those of the plain operation.
    // GoToRecord, telling whether the whole record was read.
    bool LoadRecord(std::int32_t RecNo);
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
};

}  // namespace vkm::dbf
