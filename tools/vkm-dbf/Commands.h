#pragma once
// The commands; each returns the exit code. Paths and CSV are UTF-8, table texts are
// converted with `options.codec`.
#include <iosfwd>
#include <string>
#include <vector>

#include "TextCodec.h"

namespace vkm::dbftool {

struct Options {
    const TextCodec* codec = &TextCodec::Default();  // --encoding
    bool confirmed = false;                          // --yes
    bool withoutDeleted = false;                     // --no-deleted
    bool prefix = false;                             // --prefix
    std::vector<std::string> fields;                 // --fields, empty for all
};

struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

int Info(const std::string& file, const Options& options, const Streams& io);
int Dump(const std::string& file, const Options& options, const Streams& io);
int Create(const std::string& file, const std::vector<std::string>& fieldDefinitions,
           const Options& options, const Streams& io);
int Append(const std::string& file, const Options& options, const Streams& io);
int Delete(const std::string& file, const std::string& recordNumber, const Options& options,
           const Streams& io);
int Undelete(const std::string& file, const std::string& recordNumber, const Options& options,
             const Streams& io);
int Pack(const std::string& file, const Options& options, const Streams& io);
int Unlock(const std::string& file, const Options& options, const Streams& io);
int Check(const std::string& file, const Options& options, const Streams& io);
int Repair(const std::string& file, const Options& options, const Streams& io);
// idxFile empty: the file the field's descriptor names.
int Index(const std::string& file, const std::string& fieldName, const std::string& idxFile,
          const Options& options, const Streams& io);
int Reindex(const std::string& file, const Options& options, const Streams& io);
int Search(const std::string& file, const std::string& idxName, const std::string& fieldName,
           const std::string& key, const Options& options, const Streams& io);
// FILE store ID SOURCE | FILE extract ID TARGET | FILE delete ID | FILE list
int Memo(const std::vector<std::string>& operands, const Options& options, const Streams& io);

}  // namespace vkm::dbftool
