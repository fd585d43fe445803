// The interfaces that the daemon runs on.
#pragma once

struct interface_olsr {
  struct interface_olsr* int_next;
};

extern struct interface_olsr* ifnet;
