// The uci program, as its callers see it.
#include "tests/support/node_test.h"

namespace qm {
namespace {

constexpr const char* FIREWALL = R"(# A comment.
config zone
	option name lan  # Another.
	list network 'a'
	list network "b c"
	option empty ''

config zone 'named'
	option name 'it'\''s'

config zone
	list network 'only'
)";

/// Shell text, and its output and error output.
struct Case {
  std::string script;
  const char* output;
};

class Uci : public NodeTest {
 protected:
  Uci() {
    install_from_platform("/sbin/uci");
    use_host_programs({"cat", "grep", "rm", "stat", "tail"});
  }

  /// Each case starts in /etc/config, with the package "fw" as above and nothing staged.
  static void check(std::initializer_list<Case> cases) {
    for (const Case& one : cases) {
      put("/etc/config/fw", FIREWALL);
      put("/tmp/.uci/fw", "");
      put_script("/case", concat({"exec 2>&1; cd \"$IPKG_INSTROOT/etc/config\"; ", one.script}));
      EXPECT_EQ(run({"/case"}).output, one.output) << one.script;
    }
  }
};

TEST_F(Uci, Reads) {
  check({
      {"uci get fw.@zone[0].network; uci get fw.@zone[-2].name; uci get fw.named",
       "a b c\nit's\nzone\n"},
      {"uci show fw",
       "fw.@zone[0]=zone\nfw.@zone[0].name='lan'\nfw.@zone[0].network='a' 'b c'\n"
       "fw.named=zone\nfw.named.name='it'\\''s'\nfw.@zone[2]=zone\nfw.@zone[2].network='only'\n"},
      // Internal names hold the position and a hash of the type, and follow the position.
      {"uci -X show fw.@zone[0].name; uci delete fw.@zone[0]; uci -X show fw.@zone[1]; uci commit; "
       "uci -X show fw.@zone[1]; uci add fw rule; uci add fw 'a b'",
       "fw.cfg01dc81.name='lan'\nfw.cfg03dc81=zone\nfw.cfg03dc81.network='only'\n"
       "fw.cfg02dc81=zone\nfw.cfg02dc81.network='only'\ncfg0392bd\ncfg045408\n"},
      {"uci set fw.@zone[2].x=1; uci -n export fw | tail -n 4",
       "config zone 'cfg03dc81'\n\tlist network 'only'\n\toption x '1'\n\n"},
      // Two sections of one name and different types make the whole package unreadable.
      {"echo 'config rule named' >>fw; uci show fw; echo $?; uci -n export fw; echo $?",
       "uci: Parse error (section of different type overwrites prior section with same name) at "
       "line 13\n1\n"
       "uci: Parse error (section of different type overwrites prior section with same name) at "
       "line 13\n1\n"},
  });
}

TEST_F(Uci, ReportsFailures) {
  check({
      {"uci get fw.@zone[0].empty; echo $?", "uci: Entry not found\n1\n"},
      {"for s in 3 -4 x; do uci -q get fw.@zone[$s]; echo $?; done", "1\n1\n1\n"},
      {"for c in 'get no.s' 'show no' 'changes no' 'commit no' 'set no.s=t'; do uci $c; echo $?; "
       "done; uci -q get no.s; echo $?; uci -q add no zone; echo $?",
       "uci: Entry not found\n1\nuci: Entry not found\n1\nuci: Entry not found\n1\n"
       "uci: Entry not found\n1\nuci: Entry not found\n1\n1\n3\n"},
      {"uci set fw.missing.x=1; echo $?; uci set fw.missing=; echo $?",
       "uci: Invalid argument\n1\n0\n"},
      {"uci delete fw.@zone[0].network=x; echo $?; uci rename fw.named=a-b; echo $?",
       "1\nuci: Entry not found\n1\n"},
      {"uci set 'fw.named.a b=1'; uci set fw.a-b=t; uci show ../fw; uci changes",
       "uci: Parse error\nuci: Parse error\nuci: Parse error\n"},
      // Bytes below the blank are refused, but for tab, line feed and carriage return.
      {"for b in 001 010 013 037; do uci set \"fw.named.name=$(printf \"a\\\\${b}b\")\"; echo $?; "
       "done; uci add_list \"fw.named.n=$(printf '\\033')\"; uci add fw \"$(printf 'a\\001')\"; "
       "uci changes",
       "uci: Parse error\n1\nuci: Parse error\n1\nuci: Parse error\n1\nuci: Parse error\n1\n"
       "uci: Parse error\nuci: Parse error\n"},
      {"echo \"option x 'open\" >>fw; uci set fw.named.x=1; echo $?",
       "uci: Parse error (unterminated quote) at line 13\n1\n"},
  });
}

TEST_F(Uci, StagesEdits) {
  check({
      {"uci set fw.@zone[0].name=lan; uci set fw.named.absent=; uci changes", ""},
      {"uci set fw.named=zone; uci set fw.named.name=; uci changes fw",
       "fw.named='zone'\n-fw.named.name\n"},
      {"uci add_list fw.named.name=-q; uci show fw.named.name", "fw.named.name='it'\\''s' '-q'\n"},
      {"uci delete fw.@zone[0].network=0; uci get fw.@zone[0].network; uci changes",
       "b c\n-fw.cfg01dc81.network\n"},
      {"uci del_list fw.@zone[2].network=only; uci show fw.@zone[2]", "fw.@zone[2]=zone\n"},
      {"uci rename fw.@zone[0]=first; uci commit; grep first fw", "config zone 'first'\n"},
      {"uci delete fw.named; uci set fw.$(uci add fw zone).name=new; uci get fw.@zone[2].name",
       "new\n"},
      {"uci set fw.named.a=1; uci set fw.named.b=2; uci revert fw.named.a; uci changes; "
       "uci revert fw; uci changes",
       "fw.named.b='2'\n"},
      {"umask 022; rm -r \"$IPKG_INSTROOT/tmp/.uci\"; uci set fw.named.a=1; "
       "stat -c %a \"$IPKG_INSTROOT/tmp/.uci\" \"$IPKG_INSTROOT/tmp/.uci/fw\"",
       "755\n644\n"},
  });
}

TEST_F(Uci, CommitsAndRunsBatches) {
  check({
      {"uci delete fw.@zone[0]; uci set 'fw.named.name=a #b'; grep -c lan fw; uci commit; "
       "uci changes; cat fw",
       "1\n\nconfig zone 'named'\n\toption name 'a #b'\n\nconfig zone\n\tlist network 'only'\n\n"},
      // An option set to another value or extended moves to the end of its section at once.
      {"uci set fw.named.a=1; uci set fw.named.b=2; uci set fw.named.c=3; uci commit; "
       "uci set fw.named.name=x; uci add_list fw.named.a=4; uci set fw.named.b=2; uci show "
       "fw.named; "
       "uci -n export fw | grep -A 5 named; uci commit; uci show fw.named",
       "fw.named=zone\nfw.named.b='2'\nfw.named.c='3'\nfw.named.name='x'\nfw.named.a='1' '4'\n"
       "config zone 'named'\n\toption b '2'\n\toption c '3'\n\toption name 'x'\n\tlist a '1'\n"
       "\tlist a '4'\n"
       "fw.named=zone\nfw.named.b='2'\nfw.named.c='3'\nfw.named.name='x'\nfw.named.a='1' '4'\n"},
      // Tab, line feed, carriage return and DEL are kept as they are.
      {"v=$(printf 'a\\tb\\nc\\rd\\177e'); uci set \"fw.named.x=$v\"; uci add_list "
       "\"fw.named.l=$v\"; "
       "for when in staged committed; do "
       "[ \"$(uci get fw.named.x)/$(uci get fw.named.l)\" = \"$v/$v\" ] && echo $when; uci commit; "
       "done",
       "staged\ncommitted\n"},
      {"uci batch <<'END'\nset fw.missing.x=1\nbogus\nset fw.named.x='a '\\''b c'\nEND\n"
       "echo $?; uci get fw.named.x",
       "uci: Invalid argument\nUnknown command\n0\na 'b c\n"},
  });
}

/// Stages one item and starts a commit that waits inside its window, between reading the staged
/// changes and emptying the staging file, until the case closes descriptor 3.
std::string after_commit_waits_in_window(std::string_view script) {
  return concat(
      {R"(w="$IPKG_INSTROOT/window"; [ -p "$w" ] || mkfifo "$w"; uci add_list fw.named.n=1; )",
       R"(UCI_TEST_COMMIT_WINDOW="$w" uci commit fw & exec 3>"$w"; )", script});
}

TEST_F(Uci, LosesEditsToConcurrentCommits) {
  use_host_programs({"mkfifo"});
  check({
      // An edit staged in the window goes with the staging file, though the commits take turns.
      {after_commit_waits_in_window("uci add_list fw.named.n=2; exec 3>&-; wait; uci commit fw; "
                                    "uci changes; uci get fw.named.n"),
       "1\n"},
      // The waiting commit renames its file over the one that the other commit wrote.
      {after_commit_waits_in_window("uci add_list fw.named.n=2; uci commit fw; uci get fw.named.n; "
                                    "exec 3>&-; wait; uci get fw.named.n"),
       "1 2\n1\n"},
  });
}

}  // namespace
}  // namespace qm
