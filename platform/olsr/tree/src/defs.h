// The daemon's configuration, and its bounded copy of a string.
#pragma once

#include <stddef.h>

#include "olsr_cfg.h"

extern struct daemon_configuration* olsr_cnf;

char* strscpy(char* target, const char* source, size_t size);
