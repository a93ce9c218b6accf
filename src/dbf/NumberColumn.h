/*
 * Packs unsigned numbers into one byte vector at a single width shared by the whole column. Set
 * and PushBack first make sure the new number fits, and one that does not makes the column be
 * rewritten at a larger width. The width never shrinks, and indexes are not checked, so callers
 * must keep them below Size().
 */
#pragma once
// A column of numbers, each kept in as few bytes as the largest of them needs (1, 2 or
// 4): a table of millions of records with few distinct keys keeps a byte per record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vkm::dbf {

class NumberColumn {
  public:
    std::size_t Size() const { return bytes_.size() / width_; }
    // Room for `count` numbers of the present width.
    void Reserve(std::size_t count) { bytes_.reserve(count * width_); }

    std::uint32_t operator[](std::size_t i) const {
        switch (width_) {
            case 1:
                return bytes_[i];
            case 2:
                return Read<std::uint16_t>(i);
            default:
                return Read<std::uint32_t>(i);
        }
    }
    void Set(std::size_t i, std::uint32_t number) {
        // Must come before the switch, since it can change width_ and move the bytes.
        WidenFor(number);
        switch (width_) {
            case 1:
                bytes_[i] = static_cast<std::uint8_t>(number);
                break;
            case 2:
                Write<std::uint16_t>(i, number);
                break;
            default:
                Write<std::uint32_t>(i, number);
        }
    }
    void PushBack(std::uint32_t number) {
        WidenFor(number);
        if (width_ == 1) {
            bytes_.push_back(static_cast<std::uint8_t>(number));
            return;
        }
        // Adds one zeroed slot, which Set then fills; its own widening check finds nothing left to
        // do.
        bytes_.resize(bytes_.size() + width_);
        Set(Size() - 1, number);
    }

  private:
    template <typename Unsigned>
    std::uint32_t Read(std::size_t i) const {
        Unsigned number = 0;
        // Copied rather than read through a cast pointer, which byte storage does not allow for
        // wider types.
        std::memcpy(&number, bytes_.data() + i * sizeof number, sizeof number);
        return number;
    }
    template <typename Unsigned>
    void Write(std::size_t i, std::uint32_t number) {
        const auto narrow = static_cast<Unsigned>(number);
        std::memcpy(bytes_.data() + i * sizeof narrow, &narrow, sizeof narrow);
    }
    void WidenFor(std::uint32_t number) {
        // 255 needs 1 byte, 256 needs 2 and 65536 needs 4.
        const std::size_t width = number <= UINT8_MAX ? 1 : number <= UINT16_MAX ? 2 : 4;
        if (width <= width_) return;
        NumberColumn wider;
        wider.width_ = width;
        // Carries the reserved room over as a count of numbers: 100 bytes at width 1 become 200 at
        // width 2.
        wider.bytes_.reserve(bytes_.capacity() / width_ * width);
        wider.bytes_.resize(Size() * width);
        // The old numbers all fit the new width, so Set does not widen again here.
        for (std::size_t i = 0; i < Size(); ++i) wider.Set(i, (*this)[i]);
        *this = std::move(wider);
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t width_ = 1;
};

}  // namespace vkm::dbf
