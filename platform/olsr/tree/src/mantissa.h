// The protocol's encoding of a time in one byte.
#pragma once

#include <stdint.h>

uint8_t reltime_to_me(uint32_t milliseconds);
