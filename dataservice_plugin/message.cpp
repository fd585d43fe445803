#include "dataservice_plugin/message.h"

#include <cstring>

namespace qm {
namespace {

constexpr std::uint8_t MESSAGE_TYPE = 222;
constexpr std::uint8_t TIME_TO_LIVE = 255;
constexpr std::size_t MESSAGE_SIZE_OFFSET = 2;

constexpr std::uint16_t BODY_VERSION = 1;
constexpr std::size_t CHECKSUM_BYTES = 2;
constexpr std::size_t BODY_LENGTH_OFFSET = 6;
constexpr std::size_t FIELD_ALIGNMENT_BYTES = 4;

/// They carry nothing, but the messages of all nodes in the field end in these zeros.
constexpr std::size_t IPV4_TRAILING_BYTES = 12;
constexpr std::size_t IPV6_TRAILING_BYTES = 32;

struct CrcTable {
  std::uint16_t remainders[256] = {};

  constexpr CrcTable() {
    constexpr unsigned REFLECTED_POLYNOMIAL = 0xA001;
    for (unsigned byte = 0; byte < 256; ++byte) {
      unsigned crc = byte;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? REFLECTED_POLYNOMIAL : 0);
      remainders[byte] = static_cast<std::uint16_t>(crc);
    }
  }
};

}  // namespace

std::uint16_t crc16(const std::uint8_t* bytes, std::size_t size) {
  static constexpr CrcTable TABLE;
  unsigned crc = 0;
  for (std::size_t i = 0; i < size; ++i) crc = TABLE.remainders[(crc ^ bytes[i]) & 0xFF] ^ crc >> 8;
  return static_cast<std::uint16_t>(crc);
}

Message::Message(const Envelope& envelope, const Record& record) {
  append_header(envelope);
  append_body(record);
  size_ += envelope.is_ipv6 ? IPV6_TRAILING_BYTES : IPV4_TRAILING_BYTES;
  set_number(MESSAGE_SIZE_OFFSET, size_);
}

void Message::append_header(const Envelope& envelope) {
  append_byte(MESSAGE_TYPE);
  append_byte(envelope.validity);
  append_number(0);  // The message's size, once it is known.
  append(envelope.originator, envelope.is_ipv6 ? 16 : 4);
  append_byte(TIME_TO_LIVE);
  append_byte(0);  // The hop count.
  append_number(envelope.sequence_number);
}

void Message::append_body(const Record& record) {
  const std::size_t body = size_;
  size_ += CHECKSUM_BYTES;
  append_number(BODY_VERSION);
  append_number(record.size() - 1);  // The table's name is no value.
  append_number(0);                  // The body's length, once it is known.
  for (std::size_t i = 0; i < record.size(); ++i) {
    append_number(record[i].size());
    append(record[i].data(), record[i].size());
    while ((size_ - body) % FIELD_ALIGNMENT_BYTES != 0) append_byte(0);
  }
  const std::size_t length = size_ - body;
  set_number(body + BODY_LENGTH_OFFSET, length);
  set_number(body, crc16(bytes_ + body + CHECKSUM_BYTES, length - CHECKSUM_BYTES));
}

void Message::append(const void* bytes, std::size_t size) {
  std::memcpy(bytes_ + size_, bytes, size);
  size_ += size;
}

void Message::append_byte(std::uint8_t byte) { bytes_[size_++] = byte; }

void Message::append_number(std::size_t number) {
  set_number(size_, number);
  size_ += 2;
}

/// As 16 bits in network byte order.
void Message::set_number(std::size_t offset, std::size_t number) {
  bytes_[offset] = static_cast<std::uint8_t>(number >> 8);
  bytes_[offset + 1] = static_cast<std::uint8_t>(number);
}

}  // namespace qm
