// The daemon's timers. Jitter is the share of a period, in percent, by which a timer may be early.
#pragma once

#include <stdbool.h>
#include <stdint.h>

struct timer_entry;

struct timer_entry* olsr_start_timer(unsigned int milliseconds, uint8_t jitter, bool periodic,
                                     void (*callback)(void*), void* context, void* cookie);
void olsr_change_timer(struct timer_entry* timer, unsigned int milliseconds, uint8_t jitter,
                       bool periodic);
void olsr_stop_timer(struct timer_entry* timer);
