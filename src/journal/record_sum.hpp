#pragma once

// The checksum every journal record carries: a CRC-32 over the record's table and its values,
// each written as its exact bits with a mark of its kind, so that a record changed in any way,
// moved to another table or given another key no longer matches its sum.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvelin {

class RecordSum {
 public:
  explicit RecordSum(std::string_view table);

  RecordSum& add(std::int64_t value);
  RecordSum& add(int value) { return add(std::int64_t{value}); }
  RecordSum& add(double value);
  RecordSum& add(std::string_view text);
  RecordSum& add(const std::optional<double>& value);
  RecordSum& add(const std::optional<std::string>& text);

  std::int64_t value() const { return static_cast<std::int64_t>(crc_); }

 private:
  void bytes(const void* data, std::size_t size);

  std::uint32_t crc_;
};

}  // namespace korvelin
