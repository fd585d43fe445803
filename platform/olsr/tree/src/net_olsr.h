// The output buffers, in which the daemon collects the messages of each interface's next packet.
#pragma once

#include <stdint.h>

#include "interfaces.h"

/// Returns `size`, or less when the message does not fit.
int net_outbuffer_push(struct interface_olsr* interface, const void* data, uint16_t size);

/// Sends what the buffer holds.
int net_output(struct interface_olsr* interface);
