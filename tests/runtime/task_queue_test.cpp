// The task queue, run-parts directories and the crontab.
#include "runtime/task_queue.h"

#include <filesystem>

#include "runtime/crontab.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

using TaskQueueTest = NodeTest;

TEST_F(TaskQueueTest, IdenticalTasksCollapseAndKeepTheirPlace) {
  output_of({"schedule_task"}, "qm-function update_mesh_interfaces");
  // The file's name follows from the task's text without its trailing line breaks, so the same
  // task leads to the same file again.
  const std::string path = "/var/run/qm-scheduling.d/f6c08277fbc635c945091f307a984fb4";
  const auto first_queued = file_status(path).value().modified;
  output_of({"schedule_task"}, "qm-function update_mesh_interfaces\n\n");
  EXPECT_THAT(find_files(SCHEDULING_DIR), ElementsAre(path));
  EXPECT_EQ(read_text(path), "qm-function update_mesh_interfaces\n");
  // The date must stay as it was, or a repeated request would push the task back in the queue.
  EXPECT_EQ(file_status(path)->modified, first_queued);
}

TEST_F(TaskQueueTest, RunsTasksInTheOrderOfQueueingWhateverTheirStatus) {
  // The program fails each time, and no failure may keep the tasks behind it from running.
  stand_in("note", "exit 1");
  Strings tasks;
  for (int number = 0; number < 20; ++number) {
    tasks.push_back("note " + decimal(number));
    schedule_task(tasks.back());
  }
  // A hidden file is a task still being written. It is neither run nor removed.
  put("/var/run/qm-scheduling.d/.half.new", "note half-written");
  output_of({"run_scheduled_tasks"});
  EXPECT_EQ(calls(), tasks);
  EXPECT_THAT(list_directory(SCHEDULING_DIR), ElementsAre(".half.new"));
}

TEST_F(TaskQueueTest, LogsATasksOutputAndRunsWhatItQueuesOnlyNextTime) {
  schedule_task("echo out; echo; printf err >&2; echo 'echo later' | qm-function schedule_task");
  // The path is fetched before the run because it is part of the expected entry and the file is
  // gone afterwards.
  const auto path = find_files(SCHEDULING_DIR).at(0);
  output_of({"run_scheduled_tasks"});
  // The empty line of output leaves no entry, and the error text is logged although it lacks a
  // line break. The task queued during the run is still pending.
  EXPECT_THAT(log(), ElementsAre("qm-scheduled: out", "qm-scheduled-error (" + path + "): err"));
  EXPECT_THAT(pending_tasks(), ElementsAre("echo later"));
}

TEST_F(TaskQueueTest, ARunningTaskHoldsUpTheQueueFor30Minutes) {
  const std::string marker = "/var/run/qm-scheduling.d/0123.running";
  // The log entry names the last line of the marker, not the first.
  put(marker, "first\nlast\n");
  schedule_task("echo ran");
  set_modified(marker, now() - Minutes(29));
  output_of({"run_scheduled_tasks"});
  // At 31 minutes the marker no longer holds up the queue. The waiting task runs, and the old
  // marker disappears with it.
  set_modified(marker, now() - Minutes(31));
  output_of({"run_scheduled_tasks"});
  EXPECT_THAT(log(), ElementsAre("qm-function: Skipping 'run_scheduled_task' due to an ongoing "
                                 "operation: last",
                                 "qm-scheduled: ran"));
  EXPECT_THAT(list_directory(SCHEDULING_DIR), IsEmpty());
}

TEST_F(TaskQueueTest, TheCronLockIsHeldDuringACommandAndReleasedAfterAFailure) {
  stand_in("guarded", "[ -e \"$IPKG_INSTROOT/var/run/qm-cron.lock\" ] && exit 9");
  EXPECT_EQ(call({"run_with_cron_lock", "guarded"}).status, 9);
  EXPECT_FALSE(answer_of({"run_with_cron_lock", "uci_is_true", "off"}));
  EXPECT_FALSE(file_exists(CRON_LOCK_FILE));

  // This lock belongs to someone else. The command is skipped, which counts as success, and the
  // foreign file must stay. The list of calls still shows only the first one.
  touch_file(CRON_LOCK_FILE);
  EXPECT_TRUE(answer_of({"run_with_cron_lock", "guarded"}));
  EXPECT_THAT(calls(), ElementsAre("guarded"));
  EXPECT_TRUE(file_exists(CRON_LOCK_FILE));
}

TEST_F(TaskQueueTest, OnlyPlainlyNamedExecutablesAreParts) {
  // Parts named with a dot and those inside a subdirectory are left out, as are the file without
  // execute permission and the link that leads nowhere.
  for (const std::string name : {"20-b", "10-a", ".hidden", "c.sh", "d/inner"}) {
    stand_in("/etc/parts/" + name, "exit 1");
  }
  put("/etc/parts/f", "not executable");
  std::filesystem::create_symlink("nowhere", host_path("/etc/parts/e"));
  std::filesystem::create_symlink("c.sh", host_path("/etc/parts/Link"));

  output_of({"run_parts", "/etc/parts/", "x"});
  // The third call comes through Link, whose target records its own name; c.sh itself is passed
  // over. Status 1 from one part does not stop the next.
  EXPECT_THAT(calls(), ElementsAre("/etc/parts/10-a x", "/etc/parts/20-b x", "/etc/parts/c.sh x"));
  output_of({"schedule_parts", "/etc/parts", "2>&1 | logger -t cron-error"});
  EXPECT_THAT(pending_tasks(),
              ElementsAre("/etc/parts/10-a", "/etc/parts/20-b", "/etc/parts/Link"));
  EXPECT_EQ(output_of({"_get_parts_dir_files", "/missing"}), "");
}

TEST_F(TaskQueueTest, TheCrontabGetsFourLinesInThePlaceOfOlderOnes) {
  stand_in("/etc/init.d/cron");
  // The commented line and the backup are not entries to replace and stay put. The old hourly line
  // is rewritten where it stands, and the other three are added at the end.
  put("/etc/crontabs/root",
      "#1 1 * * * schedule_parts /etc/cron.daily\n"
      "5 * * * * qm-function run_parts /etc/cron.hourly\n"
      "0 0 * * * backup\n");
  const std::string command =
      "\t\t[ -x /usr/bin/qm-function ] && /usr/bin/qm-function schedule_parts ";
  const std::string logging = " '2>&1 | logger -t cron-error'";
  // The minutes are drawn at random, so one pass would prove little. Each pass starts from the
  // result of the last, and the count of 6 lines shows that entries are replaced and do not pile
  // up.
  for (int draw = 0; draw < 40; ++draw) {
    add_crontab_entries();
    const auto lines = read_lines("/etc/crontabs/root");
    ASSERT_EQ(lines.size(), 6U);
    const int hourly = std::stoi(lines[1]);
    const int daily = std::stoi(lines[5]);
    const std::string hour(nth_word(lines[5], 2));
    // Minutes divisible by 5 are excluded, which keeps the hourly and daily runs apart from the
    // one every five minutes, and the two must also differ from each other.
    EXPECT_TRUE(hourly % 5 != 0 && daily % 5 != 0 && hourly != daily && is_in_list(hour, "3 4 5"));
    EXPECT_THAT(
        lines, ElementsAre(
                   "#1 1 * * * schedule_parts /etc/cron.daily",
                   decimal(hourly) + " * * * *" + command + "/etc/cron.hourly" + logging,
                   "0 0 * * * backup",
                   "* * * * *" + command + "/etc/cron.minutely" + logging +
                       " && /usr/bin/qm-function run_with_cron_lock run_scheduled_tasks",
                   "*/5 * * * *" + command + "/etc/cron.5mins" + logging,
                   decimal(daily) + " " + hour + " * * *" + command + "/etc/cron.daily" + logging));
  }
  // Cron is restarted once for each pass, even though the entries were already there.
  EXPECT_EQ(calls(), Strings(40, "/etc/init.d/cron restart"));
}

}  // namespace
}  // namespace qm
