// The status dump, read one line per tick and made into messages, for the plugin's binding to the
// daemon: that is C, since the daemon's headers are, and so is this interface.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// What the daemon contributes to a message.
struct dataservice_envelope {
  bool is_ipv6;
  /// The node's main address: 4 bytes, or 16 with IPv6.
  const void* originator;
  uint8_t validity;
  uint16_t sequence_number;
};

enum dataservice_step {
  /// The dump cannot be opened, which is told on standard error; no pass is under way.
  DATASERVICE_NO_DUMP,
  /// The dump has ended, or its next line is unreadable: the pass is over and the dump closed.
  DATASERVICE_PASS_OVER,
  /// The next line went to the sender.
  DATASERVICE_LINE_SENT,
};

/// Hands the message of the dump's next line to `send`, which may use it only while it runs.
/// A pass opens the dump at `path` and keeps it open to its end, so that it never mixes two dumps.
enum dataservice_step dataservice_send_next_line(const char* path,
                                                 const struct dataservice_envelope* envelope,
                                                 void (*send)(const uint8_t* message,
                                                              uint16_t size));

/// Ends the pass under way, if any.
void dataservice_close_dump(void);

#ifdef __cplusplus
}
#endif
