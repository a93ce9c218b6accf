#include "TableAccess.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace vkm::dbftool {
namespace {

bool IsFile(const std::string& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(PathFromUtf8(file), error);
}

}  // namespace

TableToRead::TableToRead(Reports& reports)
    : reports_(reports), copy_(std::filesystem::temp_directory_path(), "vkm-dbf-look") {
    reports_.Attach(table_);
}

TableToRead::~TableToRead() {
    // What closing the private copy reports does not concern the file looked at.
    table_.OnError = table_.OnWarn = [](dbf::TqdDBF&, const std::string&) {};
}

bool TableToRead::Open(const std::string& file) {
    if (!IsFile(file)) {
        reports_.Error("no such file");
        return false;
    }
    std::error_code error;
    std::filesystem::copy_file(PathFromUtf8(file), copy_.Path(), error);
    // The copy of a read-only file is read-only too, and the table opens for writing.
    if (!error)
        std::filesystem::permissions(copy_.Path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, error);
    if (error) {
        reports_.Error("cannot read: " + error.message());
        return false;
    }
    table_.SetFileName(copy_.Utf8());
    return table_.Open();
}

bool OpenToWrite(const std::string& file, dbf::TqdDBF& table, Reports& reports) {
    if (!IsFile(file)) {
        reports.Error("no such file");
        return false;
    }
    table.SetFileName(file);
    return table.Open();
}

bool LoadRecord(dbf::TqdDBF& table, std::int32_t recNo) {
    bool loaded = false;
    auto previous = std::move(table.OnLoaded);
    table.OnLoaded = [&](dbf::TqdDBF&) { loaded = true; };
    table.GoToRecord(recNo);
    table.OnLoaded = std::move(previous);
    return loaded;
}

std::optional<std::int32_t> RecordIndex(const std::string& text) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 1) return std::nullopt;
    return number - 1;
}

}  // namespace vkm::dbftool
