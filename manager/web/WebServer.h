#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class WebApp;
namespace httplib {
class Server;
}

// Where and how `vemo web` listens.
struct WebListen {
    std::string Host = "127.0.0.1";
    int Port = 8080; // 0: any free port (tests)
    // Both given: HTTPS with this certificate chain and key (PEM files).
    std::string TlsCert;
    std::string TlsKey;
    // Requests answered at once; more wait their turn.
    int Threads = 8;
};

// The HTTP side of the owner's pages, over cpp-httplib (the only file that
// includes it): requests handed to WebApp as they come, from a fixed pool
// of threads, with the library's limits on a request's line, headers and
// body, and timeouts so that an idle or slow client cannot hold a thread.
class WebServer {
  public:
    WebServer(WebApp& app, WebListen listen);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Opens the port; why not, when it cannot.
    std::optional<std::string> Bind();
    int Port() const { return port_; }
    bool Tls() const { return !listen_.TlsCert.empty(); }
    // Answers requests until Stop (from another thread).
    void Run();
    // Returns once Run answers (a Stop before would be lost).
    void WaitUntilRunning() const;
    void Stop();

  private:
    WebApp& app_;
    WebListen listen_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    int socket_ = -1;
    std::atomic<int> busy_{0}; // requests being answered
};
