#include "dataservice_plugin/dump.h"

#include <cstdio>
#include <string_view>

#include "dataservice_plugin/message.h"
#include "dataservice_plugin/record.h"

namespace qm {
namespace {

/// Stays open for a whole pass, which therefore never mixes two dumps.
std::FILE* dump = nullptr;

bool open_dump(const char* path) {
  if (dump == nullptr) dump = std::fopen(path, "re");
  if (dump == nullptr) std::fprintf(stderr, "Can't open json file %s\n", path);
  return dump != nullptr;
}

bool is_at_line_end() {
  const int next = std::ungetc(std::getc(dump), dump);
  return next == '\n' || next == EOF;
}

/// False at the end of the dump, and for a line that is too long or unreadable.
bool read_next(Record& record) {
  char buffer[LONGEST_LINE_BYTES + 1];
  if (std::fgets(buffer, sizeof buffer, dump) == nullptr) return false;
  const std::string_view line = buffer;
  const bool fills_buffer = line.size() == LONGEST_LINE_BYTES && line.back() != '\n';
  return (!fills_buffer || is_at_line_end()) && record.read(line);
}

}  // namespace
}  // namespace qm

using namespace qm;

dataservice_step dataservice_send_next_line(const char* path, const dataservice_envelope* envelope,
                                            void (*send)(const uint8_t* message, uint16_t size)) {
  if (!open_dump(path)) return DATASERVICE_NO_DUMP;
  Record record;
  if (!read_next(record)) {
    dataservice_close_dump();
    return DATASERVICE_PASS_OVER;
  }
  const Message message(
      {envelope->is_ipv6, envelope->originator, envelope->validity, envelope->sequence_number},
      record);
  send(message.data(), message.size());
  return DATASERVICE_LINE_SENT;
}

void dataservice_close_dump() {
  if (dump != nullptr) std::fclose(dump);
  dump = nullptr;
}
