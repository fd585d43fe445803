/*
 * Tests the parsers and filters behind the pages by calling them directly, without running the
 * page program. The cases cover request decoding, the check for foreign requests, the environment
 * handed on, node ids and names, status figures and the translation catalogue. Most are tables of
 * input and expected result, where an empty optional or a null pointer means that the input is
 * refused or dropped.
 */
#include "tests/web/page_test.h"
#include "web/catalogue.h"
#include "web/input.h"
#include "web/qm_status.h"

namespace qm {
namespace {

using namespace std::string_literals;

// Writes a field as "name=value", with "@file" after it only for an upload, so a plain field and
// an unnamed file would look different.
Strings listed(const FormFields& fields) {
  Strings lines;
  for (const auto& field : fields) {
    lines.push_back(field.name + "=" + field.value +
                    (field.file_name ? "@" + *field.file_name : ""));
  }
  return lines;
}

// The empty part between "&&" vanishes, and a name without "=" gets an empty value. A "%" without
// two hexadecimal digits stays as it stands, and only the first "=" separates, so "d=%zz=" keeps
// its second. Names are decoded like values: "%65" is "e".
TEST(Request, DecodesAQuery) {
  EXPECT_THAT(listed(parse_urlencoded("a=1+2%2B%3d&&flag&b=%&c=%4&d=%zz=&%65=%c3%A4")),
              ElementsAre("a=1 2+=", "flag=", "b=%", "c=%4", "d=%zz=", "e=ä"));
}

TEST(Request, ReadsAnUploadWholeOrNotAtAll) {
  // The file holds line breaks, a zero byte and a "--x" that does not follow a line break and so
  // ends nothing. The suffix s keeps the text from ending at the zero byte.
  const auto body =
      "--x\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n"
      "--x\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.key\"\r\n"
      "Content-Type: text/plain\r\n\r\none\r\n\r\n\0-x--x\r\n\r\n--x--"s;
  const auto* type = "multipart/form-data; boundary=\"x\"; charset=utf-8";
  EXPECT_THAT(listed(parse_form(type, body).value()),
              ElementsAre("empty=", "file=one\r\n\r\n\0-x--x\r\n@a.key"s));
  // Cuts the body at each length from nothing to one byte short; even the loss of the last dash
  // makes it unreadable.
  for (std::size_t size = 0; size < body.size(); ++size) {
    EXPECT_FALSE(parse_form(type, body.substr(0, size))) << size;
  }
  // Another type of content gives an empty form and not a failure.
  EXPECT_THAT(parse_form("text/plain", "save=1").value(), IsEmpty());
}

TEST(Request, KnowsAnotherSite) {
  const char* html = "text/html,*/*;q=0.8";
  const struct {
    BrowserMarks marks;
    bool foreign;
  } cases[] = {{{"same-origin", "", "", html}, false},
               {{"none", "", "", html}, false},
               {{"same-site", "", "", html}, true},
               {{"cross-site", "https://node", "", html}, true},
               {{"", "https://node", "", html}, false},
               {{"", "null", "https://node/", html}, true},
               {{"", "https://node:8080", "", html}, true},
               {{"", "", "https://node/page", html}, false},
               {{"", "", "https://node.evil.example/node", html}, true},
               {{"", "", "", html}, true},
               {{"", "", "", "*/*"}, false}};
  for (const auto& [marks, foreign] : cases) {
    EXPECT_EQ(is_foreign(marks, "node"), foreign)
        << marks.fetch_site << "|" << marks.origin << "|" << marks.referer << "|" << marks.accept;
  }
}

TEST(Request, HandsOnOnlyKnownVariablesAndNoAddressWithTheToken) {
  const std::string token = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
  // A null `kept` means that the variable is dropped altogether.
  const struct {
    std::string given;
    const char* kept;
  } cases[] = {
      {"PATH=/usr/sbin:/usr/bin", "PATH=/usr/sbin:/usr/bin"},
      {"IPKG_INSTROOT=/scratch", "IPKG_INSTROOT=/scratch"},
      {"QM_WEB_LANGUAGE=de", "QM_WEB_LANGUAGE=de"},
      {"LC_ALL=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"},
      {"CONTENT_TYPE=multipart/form-data; boundary==x",
       "CONTENT_TYPE=multipart/form-data; boundary==x"},
      {"HTTP_COOKIE=sysauth=5f1614913532587f6941e2f559b5d72f", nullptr},
      {"QM_WEB_SESSION_TOKEN=" + token, nullptr},
      {"HTTP_AUTHORIZATION=Basic cm9vdDpzZWNyZXQ=", nullptr},
      {"HTTP_X_TOKEN=" + token, nullptr},
      {"LD_PRELOAD=/tmp/evil.so", nullptr},
      {"PATHS=/x", nullptr},
      {"QUERY_STRING=install=qm-olsr2&token=" + token, "QUERY_STRING=install=qm-olsr2"},
      {"QUERY_STRING=t%6Fken=" + token + "&tokens=1&a=token", "QUERY_STRING=tokens=1&a=token"},
      {"QUERY_STRING=token=" + token, "QUERY_STRING="},
      {"REQUEST_URI=/cgi-bin/luci/quelmar/basis/module?token=" + token,
       "REQUEST_URI=/cgi-bin/luci/quelmar/basis/module"},
      {"REQUEST_URI=/cgi-bin/luci/quelmar/status/overview",
       "REQUEST_URI=/cgi-bin/luci/quelmar/status/overview"},
      {"HTTP_REFERER=https://172.16.0.1/cgi-bin/luci/quelmar/basis/module?install=qm-olsr2&token=" +
           token + "&token=" + token,
       "HTTP_REFERER=https://172.16.0.1/cgi-bin/luci/quelmar/basis/module?install=qm-olsr2"},
      {"HTTP_REFERER=https://172.16.0.1/cgi-bin/luci/quelmar?x=1&token=" + token + "&y=2",
       "HTTP_REFERER=https://172.16.0.1/cgi-bin/luci/quelmar?x=1&y=2"},
  };
  // Each variable is passed alone, so a failure names it. Names are compared whole ("PATHS" is not
  // "PATH"), and parameter names after decoding, so "t%6Fken" is removed while "tokens=1" and
  // "a=token" stay. A query of nothing but the token leaves an empty variable.
  for (const auto& [given, kept] : cases) {
    EXPECT_EQ(kept_environment({given}), kept != nullptr ? Strings{kept} : Strings{}) << given;
  }
  EXPECT_THAT(kept_environment({"HTTP_HOST=node", "HTTP_COOKIE=sysauth=1", "PATH=/bin"}),
              ElementsAre("HTTP_HOST=node", "PATH=/bin"));
}

// A single number gets network 1, the prefix "192.168." is taken off, and leading zeros go.
// "192.168" alone has no more parts after it and is read as network 192, node 168.
TEST(Input, NodeIds) {
  for (const auto& [text, id] : {std::pair{"7", "1.7"},
                                 {"39.127", "39.127"},
                                 {"192.168.3.45", "3.45"},
                                 {"007.010", "7.10"},
                                 {"192.168", "192.168"}}) {
    EXPECT_EQ(parse_node_id(text), id);
  }
  // The last number is 2^64 + 1, which would pass as 1 if the conversion wrapped round.
  for (const char* text : {"", "0.5", "1.256", "1.2.3", "39-127", "10.0.3.45", "1.", "+1.2", " 7",
                           "1.18446744073709551617"}) {
    EXPECT_EQ(parse_node_id(text), std::nullopt) << text;
  }
}

TEST(Input, HostsAndModules) {
  for (const char* host : {"fd00::1", "gw-1.example", "192.168.0.1"}) {
    EXPECT_EQ(parse_hostname_string(host), host);
  }
  for (const char* host : {"", "a b", "a_b", "gw:1600"}) EXPECT_FALSE(parse_hostname_string(host));
  // The list is split at commas and each name trimmed. "a b" is dropped as a whole and not taken
  // as two modules; empty parts, capitals and a leading dash are dropped too.
  EXPECT_THAT(parse_module_names(" qm-olsr2 ,QM_X,,--force,a b,x9"), ElementsAre("qm-olsr2", "x9"));
}

// The kernel reports less than the chips hold, so the figure goes up to the next power of two: 27
// gives 32 and 33 gives 64. It ends at 256, which 257 shows.
TEST(Status, RoundsTheMemoryUpToTheChips) {
  for (const auto& [usable, installed] :
       {std::pair{27, 32}, {32, 32}, {33, 64}, {59, 64}, {257, 256}}) {
    EXPECT_EQ(installed_memory(usable), installed);
  }
}

// Radios are separated by an empty line, and the device name is cut off. "Type: odd" stays because
// it stands inside the ESSID and does not begin a line; "Encryption: none" is left out, but WPA2
// is shown.
TEST(Status, SummarisesEachRadio) {
  const auto cells = summarise_wireless(
      "wlan0     ESSID: \"Type: odd\"\n   Mode: Client\n   Encryption: none\n   Type: nl80211\n"
      "   Supports VAPs: yes\n\nwlan1 ESSID: unknown\n   Encryption: WPA2\n   Hardware: x\n");
  EXPECT_THAT(cells, ElementsAre(ElementsAre("ESSID: \"Type: odd\"", "Mode: Client"),
                                 ElementsAre("ESSID: unknown", "Encryption: WPA2")));
}

// The "%s" put in as a value is not filled again, the lone "%" stays, and a placeholder without a
// value is left as it is.
TEST(Catalogue, FillsPlaceholdersOnce) {
  EXPECT_EQ(fill("%s: %d%, %s", {"%s", "5"}), "%s: 5%, %s");
}

TEST(Catalogue, SurvivesDamage) {
  const auto catalogue = read_text(QM_STAGE_DIR "/qm-core/usr/lib/lua/luci/i18n/qm-core.de.lmo");
  // The lengths leave every remainder by four, which the key treats differently.
  for (const auto& [source, german] : {std::pair{"Settings", "Einstellungen"},
                                       {"LOCAL", "LOKAL"},
                                       {"Report", "Zusammenfassung"},
                                       {"Modules", "Module"}}) {
    EXPECT_EQ(find_in_catalogue(catalogue, catalogue_key(source)), german);
  }
  // Key 0 holds the plural rule of the catalogue, not a translation.
  EXPECT_EQ(find_in_catalogue(catalogue, 0), "nplurals=2; plural=(n != 1);");
  // Looks in catalogues cut short at every seventh byte, for a text that is in none of them: the
  // search must end without a find and without reading past the end.
  for (std::size_t size = 0; size < catalogue.size(); size += 7) {
    EXPECT_FALSE(find_in_catalogue(catalogue.substr(0, size), catalogue_key("Not in there")));
  }
}

}  // namespace
}  // namespace qm
