// The daemon's configuration, and its bounded copy of a string.
#pragma once

#include <netinet/in.h>
#include <stddef.h>

struct daemon_configuration {
  /// `AF_INET` or `AF_INET6`.
  int ip_version;
  /// Only the first `ipsize` bytes count.
  unsigned char main_addr[sizeof(in6_addr)];
  size_t ipsize;
};

extern daemon_configuration* olsr_cnf;

char* strscpy(char* target, const char* source, size_t size);
