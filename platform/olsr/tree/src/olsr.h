// The numbering of the daemon's messages.
#pragma once

#include <stdint.h>

uint16_t get_msg_seqno();
