// The daemon's configuration.
#pragma once

#include <netinet/in.h>
#include <stddef.h>

#include "pud/src/receiver.h"

struct daemon_configuration {
  /// `AF_INET` or `AF_INET6`.
  int ip_version;
  /// Only the first `ipsize` bytes count.
  unsigned char main_addr[sizeof(struct in6_addr)];
  size_t ipsize;
};
