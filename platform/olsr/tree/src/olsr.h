// The numbering of the daemon's messages.
#pragma once

#include <stdint.h>

#include "olsr_cfg.h"

uint16_t get_msg_seqno(void);
