#pragma once

#include "web/WebExchange.h"
#include "web/WebSessions.h"
#include "web/WebSettings.h"

#include <memory>
#include <mutex>

class AuditTrail;
class WebHistory;

// The owner's pages: which answers a request gets. No page, file or query
// answers without a session but the login page and its style sheet. Every
// answer carries the headers that keep a browser to this server's own
// files (a Content-Security-Policy without inline script) and from keeping
// a copy. Safe to call from every thread of the server.
class WebApp {
  public:
    static constexpr const char* SessionCookie = "vemo_session";

    explicit WebApp(WebSettings settings);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    WebResponse Handle(const WebRequest& request);

    // The login's wait, for tests that step past it.
    WebSessions& Sessions() { return sessions_; }

  private:
    WebResponse Route(const WebRequest& request);
    WebResponse LoginPage(const std::string& problem, int status);
    WebResponse Login(const WebRequest& request);
    WebResponse Logout(const WebRequest& request);
    void Secure(WebResponse& response) const;
    void Record(std::string_view action, const std::string& details);

    WebSettings settings_;
    std::unique_ptr<WebHistory> history_;
    WebSessions sessions_;
    // One password check at a time: each takes Argon2id's memory.
    std::mutex checking_;
    std::mutex auditing_;
    std::unique_ptr<AuditTrail> audit_;
};
