#pragma once
// The code page of a table's texts. The tool speaks UTF-8 outside (CSV, messages) and
// converts at the table's edge. Windows-1250 is the default; a few single-byte code pages
// of the region's older tables are known too.
#include <optional>
#include <string>
#include <string_view>

namespace vkm::dbftool {

class TextCodec {
  public:
    // The codec of `name` (letter case ignored), nullptr for a name not known here.
    static const TextCodec* Named(std::string_view name);
    static const TextCodec& Default();  // Windows-1250
    // The names Named knows, for the usage text.
    static std::string KnownNames();

    virtual ~TextCodec() = default;
    virtual std::string_view DisplayName() const = 0;
    // Every byte string converts; a byte without a character gives the C1 control of the
    // same value, so that it comes back unchanged.
    virtual std::string ToUtf8(std::string_view bytes) const = 0;
    // nullopt when `utf8` is malformed or holds a character this code page cannot hold.
    virtual std::optional<std::string> FromUtf8(std::string_view utf8) const = 0;
};

}  // namespace vkm::dbftool
