#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// One request to the owner's pages and its answer, apart from the HTTP
// library: the pages and their checks are tested on these alone.
struct WebRequest {
    std::string Method; // "GET", "POST"
    std::string Path;   // "/today", decoded
    // The query's and a form's parameters, in order, each name as often as
    // it was given.
    std::vector<std::pair<std::string, std::string>> Params;
    // Header names in lower case.
    std::map<std::string, std::string> Headers;
    std::string Remote; // the peer's address

    // The parameter's value; empty when it is not given.
    std::string Param(const std::string& name) const;
    // The value of cookie `name` in the Cookie header; empty when there is none.
    std::string Cookie(const std::string& name) const;
};

struct WebResponse {
    int Status = 200;
    std::string ContentType = "text/html; charset=utf-8";
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
};
