/*
 * Turns each web request into a response. Handle calls Route, turns any std::exception into a
 * generic 500 page, then adds the security headers and empties the body for HEAD. Without a held
 * session, Route serves only the style sheet and the login page: /today/mark gets a plain 401 and
 * every other path the login form. With a session, GET and HEAD requests go to the Pages table
 * with a PageContext built from the settings, the shared history and the current time. Login
 * checks the password under a mutex, records each try in the audit trail and opens a session on
 * success.
 */
#include "web/WebApp.h"

#include "audit/AuditTrail.h"
#include "web/HtmlText.h"
#include "web/StaticFiles.h"
#include "web/WebHistory.h"
#include "web/WebPages.h"
#include "web/WebPassword.h"

#include <exception>

namespace {

using PageMaker = WebResponse (*)(const PageContext&);

struct PageRoute {
    const char* Path;
    PageMaker Make;
};

// Paths must match exactly, and one that is not listed falls through to 404.
const PageRoute Pages[] = {
    {"/today", TodayPage},         {"/today/mark", TodayMark},
    {"/closings", ClosingsPage},   {"/closings/text", ClosingTextPage},
    {"/closings/pdf", ClosingPdf}, {"/articles", ArticlesPage},
    {"/station", StationPage},     {"/chain", ChainPage},
};

// 303 makes a browser follow up a POST with a GET to the new place, so reloading after login does
// not resend the password.
WebResponse Redirect(const std::string& to) {
    WebResponse response;
    response.Status = 303;
    response.Headers.push_back({"Location", to});
    response.ContentType = "text/plain; charset=utf-8";
    response.Body = "See " + to + "\n";
    return response;
}

WebResponse Static(std::string_view body, const char* type) {
    WebResponse response;
    response.ContentType = type;
    response.Body = std::string(body);
    return response;
}

} // namespace

// history_ and audit_ read settings_ after it has been moved in. This works only because settings_
// is declared first in the class and members are initialised in declaration order.
WebApp::WebApp(WebSettings settings)
    : settings_(std::move(settings)),
      history_(std::make_unique<WebHistory>(settings_.DataFolder, settings_.ServerUrl)),
      audit_(std::make_unique<AuditTrail>(settings_.DataFolder, "web")) {}

WebApp::~WebApp() = default;

WebResponse WebApp::Handle(const WebRequest& request) {
    WebResponse response;
    try {
        response = Route(request);
    } catch (const std::exception&) {
        // Said without what was thrown: a page shows no insides.
        response = ErrorPage(500, "Something went wrong",
                             "This page could not be made; the station's other pages may still "
                             "answer.");
    }
    Secure(response);
    // HEAD is routed like GET and only loses its body here, after the status and headers have been
    // set.
    if (request.Method == "HEAD") response.Body.clear();
    return response;
}

// Added to every answer, errors and redirects included. Strict-Transport-Security is sent only
// when TLS is on.
void WebApp::Secure(WebResponse& response) const {
    auto& headers = response.Headers;
    headers.push_back({"Content-Security-Policy",
                       "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self'; "
                       "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; "
                       "base-uri 'none'"});
    headers.push_back({"X-Content-Type-Options", "nosniff"});
    headers.push_back({"Referrer-Policy", "no-referrer"});
    headers.push_back({"X-Frame-Options", "DENY"});
    headers.push_back({"Cache-Control", "no-store"});
    if (settings_.Tls) headers.push_back({"Strict-Transport-Security", "max-age=31536000"});
}

void WebApp::Record(std::string_view action, const std::string& details) {
    // The audit trail is written by one thread at a time. Problems it reports go to stderr, not
    // into the response.
    std::lock_guard lock(auditing_);
    audit_->Record(action, "", details);
    for (const std::string& problem : audit_->TakeProblems())
        std::fprintf(stderr, "vemo: %s\n", problem.c_str());
}

WebResponse WebApp::LoginPage(const std::string& problem, int status) {
    Html::Frame frame;
    frame.Title = "Log in";
    frame.LoggedIn = false;
    std::string body = "<form class=\"login\" method=\"post\" action=\"/login\">";
    if (!problem.empty())
        body += "<p class=\"problem\" id=\"problem\">" + Html::Escape(problem) + "</p>";
    body += "<label>Password <input type=\"password\" name=\"password\" id=\"password\" "
            "autocomplete=\"current-password\" required autofocus></label>"
            "<button type=\"submit\" id=\"login\">Log in</button></form>";
    WebResponse response;
    response.Status = status;
    response.Body = Html::Page(frame, body);
    return response;
}

WebResponse WebApp::Login(const WebRequest& request) {
    // Any parameter other than password, or a password over 1024 characters, refuses the form
    // before the wait or the stored hash are touched.
    for (const auto& [name, value] : request.Params)
        if (name != "password" || value.size() > 1024)
            return LoginPage("The login form takes a password only.", 400);
    // While the session store asks for a wait, the answer is 429 with the seconds left, and the
    // password is not checked at all.
    if (const auto wait = sessions_.Wait(); wait.count() > 0)
        return LoginPage("Too many wrong passwords: try again in " + std::to_string(wait.count()) +
                             " seconds.",
                         429);
    std::string problem;
    const auto hash = WebPassword::Load(settings_.DataFolder, problem);
    // Without a loadable stored hash no one can log in, and the answer is 503 with the loader's
    // problem text.
    if (!hash) return LoginPage("No one can log in yet: " + problem + ".", 503);
    bool matches = false;
    {
        std::lock_guard lock(checking_);
        matches = WebPassword::Matches(*hash, request.Param("password"));
    }
    const std::string from = "from " + (request.Remote.empty() ? "?" : request.Remote);
    // A wrong password is reported to the session store, which drives the wait, and is audited
    // with its run length, e.g. "from ?; wrong password (3 in a row)".
    if (!matches) {
        sessions_.Failed();
        const int inARow = sessions_.FailuresInARow();
        Record(AuditAction::WebLoginFailed,
               from + "; wrong password (" + std::to_string(inARow) + " in a row)");
        return LoginPage("Wrong password.", 401);
    }
    // Succeeded is called before the session opens. The cookie is HttpOnly and SameSite=Strict,
    // and Secure only under TLS.
    sessions_.Succeeded();
    Record(AuditAction::WebLogin, from);
    WebResponse response = Redirect("/today");
    response.Headers.push_back({"Set-Cookie", std::string(SessionCookie) + "=" + sessions_.Open() +
                                                  "; Path=/; HttpOnly; SameSite=Strict" +
                                                  (settings_.Tls ? "; Secure" : "")});
    return response;
}

WebResponse WebApp::Logout(const WebRequest& request) {
    // Closes the server-side session and sends an expired, empty cookie so the browser drops its
    // copy too.
    sessions_.Close(request.Cookie(SessionCookie));
    WebResponse response = Redirect("/login");
    response.Headers.push_back(
        {"Set-Cookie", std::string(SessionCookie) +
                           "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict" +
                           (settings_.Tls ? "; Secure" : "")});
    return response;
}

WebResponse WebApp::Route(const WebRequest& request) {
    const bool reading = request.Method == "GET" || request.Method == "HEAD";
    // The style sheet answers without a session because the login page uses it.
    if (request.Path == "/static/style.css" && reading)
        return Static(StaticFiles::StyleSheet, "text/css; charset=utf-8");
    if (request.Path == "/login") {
        if (request.Method == "POST") return Login(request);
        if (reading) {
            // A visitor who already holds a session is sent on to /today rather than shown the
            // form again.
            if (sessions_.Holds(request.Cookie(SessionCookie))) return Redirect("/today");
            return LoginPage("", 200);
        }
        return ErrorPage(405, "Not allowed", "Only GET and POST go to the login page.", false);
    }
    if (!sessions_.Holds(request.Cookie(SessionCookie))) {
        // The mark path gets a short plain-text 401 instead of an HTML page, keeping its answers
        // plain text like TodayMark's.
        if (request.Path == "/today/mark") {
            WebResponse response;
            response.Status = 401;
            response.ContentType = "text/plain; charset=utf-8";
            response.Body = "log in first\n";
            return response;
        }
        return LoginPage("Log in to see the station's pages.", 401);
    }
    // Logout needs POST. A GET to /logout falls through to the page table and ends as 404.
    if (request.Path == "/logout" && request.Method == "POST") return Logout(request);
    // Past this point only GET and HEAD remain.
    if (!reading) return ErrorPage(405, "Not allowed", "These pages are read only.");
    if (request.Path == "/") return Redirect("/today");
    if (request.Path == "/static/today.js")
        return Static(StaticFiles::TodayScript, "text/javascript; charset=utf-8");
    for (const PageRoute& page : Pages) {
        if (request.Path != page.Path) continue;
        // settings_.Now, when set, replaces the system clock for every page.
        const std::time_t now = settings_.Now ? settings_.Now() : std::time(nullptr);
        return page.Make(PageContext{request, settings_, *history_, now});
    }
    return ErrorPage(404, "Not found", "There is no such page here.", true, history_->OnServer());
}
