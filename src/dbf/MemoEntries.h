#pragma once
// What the memo store beside a table holds, as the engine lists and measures it.
#include <cstdint>
#include <string>

namespace vkm::dbf {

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

}  // namespace vkm::dbf
