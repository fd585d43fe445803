// Downloads with the package qm-certificates: of several attempts, only one body gets through.
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

#include "tests/support/node_test.h"

namespace qm {
namespace {

/// A web server on loopback that falls silent in the middle of its first answer.
class StallingServer {
 public:
  // Port 0 in the zeroed address lets the kernel pick a free one, and getsockname writes it back
  // for url(). The thread starts last, when the socket already listens.
  StallingServer() {
    address_.sin_family = AF_INET;
    address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto* address = reinterpret_cast<sockaddr*>(&address_);
    socklen_t size = sizeof address_;
    EXPECT_TRUE(::bind(socket_.get(), address, size) == 0 && ::listen(socket_.get(), 4) == 0 &&
                ::getsockname(socket_.get(), address, &size) == 0);
    thread_ = std::thread([this] { serve(); });
  }

  // The shutdown makes a blocked accept fail, which ends the loop in serve(); without it the join
  // could wait forever. The socket itself closes after the join, with the other members.
  ~StallingServer() {
    ::shutdown(socket_.get(), SHUT_RDWR);
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + decimal(ntohs(address_.sin_port)); }

 private:
  void serve() const {
    // Promises 10 bytes but holds only the 5 of "whole"; the " body" appended later makes the
    // length right.
    std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nwhole";
    while (const Descriptor client{::accept(socket_.get(), nullptr, nullptr)}) {
      std::string request;
      read_some(client.get(), request);
      ::send(client.get(), answer.data(), answer.size(), MSG_NOSIGNAL);
      // Waits until the client gives up, so the full answer goes to a later connection.
      read_all(client.get());
      if (!ends_with(answer, " body")) answer += " body";
    }
  }

  const Descriptor socket_{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  sockaddr_in address_{};
  std::thread thread_;
};

class HttpsRequest : public NodeTest {
 protected:
  HttpsRequest() { install("qm-certificates"); }
};

TEST_F(HttpsRequest, ARetryDropsWhatTheStalledAttemptReceived) {
  use_host_programs({"curl"});
  const StallingServer server;
  // The time limit ends the stalled attempt. If its 5 bytes were kept, the output would be
  // "wholewhole body".
  EXPECT_EQ(output_of({"http_request", server.url(), "--max-time", "3", "--noproxy", "*"}),
            "whole body");
  EXPECT_THAT(list_directory("/tmp"), Not(Contains(StartsWith("qm-download"))));
}

TEST_F(HttpsRequest, ThePlatformsClientDropsWhatTheFailedRequestReceived) {
  // Prints before it fails, so the output counts only once the exit status is known.
  stand_in("curl", "printf half; exit 18");
  stand_in("wget", "printf 'whole body'");
  EXPECT_EQ(output_of({"http_request", "https://a.example/b"}), "whole body");
  EXPECT_THAT(calls(), ElementsAre(StartsWith("curl "), "wget -q -O - https://a.example/b"));
  EXPECT_THAT(log(), IsEmpty());
}

}  // namespace
}  // namespace qm
