/*
 * Runs one zlib CRC-32 over a record: the constructor starts it with the table's name, and each
 * add() feeds a kind byte and then the value's bytes, if it has one, through bytes(). The sum
 * depends on the order of the calls, so writer and reader must add the same values in the same
 * order.
 */
#include "journal/record_sum.hpp"

#include <zlib.h>

#include <bit>
#include <climits>

namespace korvelin {

namespace {

enum Kind : unsigned char { kNull = 0, kInteger = 1, kReal = 2, kText = 3 };

}  // namespace

RecordSum::RecordSum(std::string_view table)
    : crc_(static_cast<std::uint32_t>(crc32(0, nullptr, 0))) {
  add(table);
}

void RecordSum::bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const Bytef*>(data);
  while (size > 0) {
    // zlib takes the length as a uInt, so a larger size goes in pieces.
    const std::size_t piece = size < UINT_MAX ? size : UINT_MAX;
    crc_ = static_cast<std::uint32_t>(crc32(crc_, p, static_cast<uInt>(piece)));
    p += piece;
    size -= piece;
  }
}

RecordSum& RecordSum::add(std::int64_t value) {
  const unsigned char kind = kInteger;
  bytes(&kind, 1);
  const auto bits = static_cast<std::uint64_t>(value);
  bytes(&bits, sizeof bits);
  return *this;
}

RecordSum& RecordSum::add(double value) {
  const unsigned char kind = kReal;
  bytes(&kind, 1);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  bytes(&bits, sizeof bits);
  return *this;
}

RecordSum& RecordSum::add(std::string_view text) {
  const unsigned char kind = kText;
  bytes(&kind, 1);
  // The length goes first, so that "ab", "c" and "a", "bc" give different bytes.
  const std::uint64_t size = text.size();
  bytes(&size, sizeof size);
  bytes(text.data(), text.size());
  return *this;
}

RecordSum& RecordSum::add(const std::optional<double>& value) {
  if (value) return add(*value);
  const unsigned char kind = kNull;
  bytes(&kind, 1);
  return *this;
}

RecordSum& RecordSum::add(const std::optional<std::string>& text) {
  if (text) return add(std::string_view(*text));
  const unsigned char kind = kNull;
  bytes(&kind, 1);
  return *this;
}

}  // namespace korvelin
