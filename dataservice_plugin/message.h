// The OLSR message that carries one record. Peers read it by position: see docs/dataservice.md.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dataservice_plugin/record.h"

namespace qm {

/// What the daemon contributes to a message.
struct Envelope {
  bool is_ipv6;
  /// The node's main address: 4 bytes, or 16 with IPv6.
  const void* originator;
  std::uint8_t validity;
  std::uint16_t sequence_number;
};

class Message {
 public:
  Message(const Envelope& envelope, const Record& record);

  const std::uint8_t* data() const { return bytes_; }
  std::uint16_t size() const { return static_cast<std::uint16_t>(size_); }

 private:
  /// A field is shorter than its member was in the line, so the longest line fits with its frame.
  static constexpr std::size_t CAPACITY_BYTES = 10240;

  void append_header(const Envelope& envelope);
  void append_body(const Record& record);
  void append(const void* bytes, std::size_t size);
  void append_byte(std::uint8_t byte);
  void append_number(std::size_t number);
  void set_number(std::size_t offset, std::size_t number);

  std::uint8_t bytes_[CAPACITY_BYTES] = {};
  std::size_t size_ = 0;
};

/// CRC-16/ARC.
std::uint16_t crc16(const std::uint8_t* bytes, std::size_t size);

}  // namespace qm
