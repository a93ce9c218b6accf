#pragma once
// A table, its index file and its memo store in a file layer in memory, and what the
// table tool sees of them, for the tables of I/O failures and crashes.
#include <string>
#include <vector>

#include "ToolRun.h"
#include "dbf/MemoryFiles.h"

namespace vkm::dbf::testing {

// Names lower-cased, as the table keeps them on Windows too.
inline const std::string kMemoryTable = "/d/t.dbf";
inline const std::string kMemoryIndex = "/d/K.IDX";
inline const std::string kMemorySource = "/d/in.txt";

// The table of fields K (indexed, K.IDX) and V, records A, B and a deleted C, its memo
// store with entry 1 (the bytes of kMemorySource), all on the disk.
void PutMemoryTable(MemoryFiles& files);

// What the table tool reads of a table: the live records' keys and the present memo
// entries ("A B | 1"), or how it could not read them.
std::string Contents(const std::string& table = kMemoryTable);

// Whether the lock flag of the table file is set.
bool LockFlagSet(const MemoryFiles& files, const std::string& table = kMemoryTable);

// `check` passes on the table, or `repair` exits 0 and `check` passes after it; the
// outputs of the commands run otherwise.
std::string CheckedOrRepaired(const std::string& table = kMemoryTable);

}  // namespace vkm::dbf::testing
