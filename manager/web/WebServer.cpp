#include "web/WebServer.h"

#include "web/WebApp.h"

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <malloc.h>
#include <sys/socket.h>
#include <thread>

namespace {

// Connections the system holds for the pool while its threads are busy. The
// library asks for 5, and a burst of clients beyond that waits for SYNs
// sent again a second and more later.
constexpr int Backlog = 256;

// The largest request body (the login form is a few dozen bytes).
constexpr std::size_t LargestBody = 16 * 1024;

WebRequest Translated(const httplib::Request& from) {
    WebRequest request;
    request.Method = from.method;
    request.Path = from.path;
    request.Remote = from.remote_addr;
    for (const auto& [name, value] : from.params)
        request.Params.emplace_back(name, value);
    for (const auto& [name, value] : from.headers) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A header given twice keeps its first value.
        request.Headers.emplace(lower, value);
    }
    return request;
}

} // namespace

WebServer::WebServer(WebApp& app, WebListen listen) : app_(app), listen_(std::move(listen)) {}

WebServer::~WebServer() {
    Stop();
}

std::optional<std::string> WebServer::Bind() {
    if (Tls()) {
        auto tls =
            std::make_unique<httplib::SSLServer>(listen_.TlsCert.c_str(), listen_.TlsKey.c_str());
        if (!tls->is_valid())
            return "the certificate " + listen_.TlsCert + " or the key " + listen_.TlsKey +
                   " cannot be read (PEM files that belong together)";
        server_ = std::move(tls);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *server_;
    const int threads = listen_.Threads;
    server.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    server.set_payload_max_length(LargestBody);
    server.set_keep_alive_max_count(50);
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(5);
    server.set_write_timeout(5);
    const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
        busy_.fetch_add(1);
        const WebResponse answered = app_.Handle(Translated(request));
        response.status = answered.Status;
        for (const auto& [name, value] : answered.Headers)
            response.set_header(name, value);
        response.set_content(answered.Body, answered.ContentType.c_str());
        // The last request of a burst gives the heap its pages back: a
        // server that waits most of the day should not keep the peak's.
        if (busy_.fetch_sub(1) == 1) malloc_trim(0);
    };
    server.Get(".*", answer);
    server.Post(".*", answer);
    server.Put(".*", answer);
    server.Patch(".*", answer);
    server.Delete(".*", answer);
    server.Options(".*", answer);
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content("The page could not be made.\n", "text/plain; charset=utf-8");
        });
    server.set_socket_options([this](socket_t socket) {
        httplib::default_socket_options(socket);
        socket_ = socket;
    });
    if (listen_.Port == 0) {
        port_ = server.bind_to_any_port(listen_.Host);
        if (port_ <= 0) return "no port can be opened on " + listen_.Host;
    } else {
        if (!server.bind_to_port(listen_.Host, listen_.Port))
            return "port " + std::to_string(listen_.Port) + " on " + listen_.Host +
                   " cannot be opened (in use, or not an address of this machine)";
        port_ = listen_.Port;
    }
    // Listening again only sets the backlog anew.
    if (socket_ >= 0) ::listen(socket_, Backlog);
    return std::nullopt;
}

void WebServer::Run() {
    if (server_) server_->listen_after_bind();
}

void WebServer::WaitUntilRunning() const {
    while (server_ && !server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void WebServer::Stop() {
    if (server_) server_->stop();
}
