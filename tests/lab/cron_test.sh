#!/usr/bin/env bash
# Left alone, cron queues a periodic part and runs it, and its output reaches the system log.
. "$(dirname "$0")/harness.sh"

put /etc/cron.minutely/00-probe 755 <<'END'
#!/bin/sh
echo "all is well"
echo "but for this" >&2
END
QM_LAB_CRON=on QM_LAB_CLOCK=real boot

PATIENCE_SECONDS=120 eventually log_has ' qm-scheduled: all is well$'
key=$(md5sum <<<"/etc/cron.minutely/00-probe" | cut -d ' ' -f 1)
eventually log_has " qm-scheduled-error \(/var/run/qm-scheduling.d/$key\): but for this$"
