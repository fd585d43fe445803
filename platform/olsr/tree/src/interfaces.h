// The interfaces that the daemon runs on.
#pragma once

struct interface_olsr {
  interface_olsr* int_next;
};

extern interface_olsr* ifnet;
