#pragma once

#include <ctime>
#include <functional>
#include <string>

// What `vemo web` serves from.
struct WebSettings {
    // The station's data folder, with its trailing '/': the history, the
    // password, the audit log, the backups.
    std::string DataFolder;
    // A chain's server (postgresql://...); empty: the data folder's history.
    std::string ServerUrl;
    // The article table; empty: the one "Default.txt" names.
    std::string ArticlesPath;
    // Served over TLS: the session cookie is sent only over it.
    bool Tls = false;
    // The shop's clock; null: the system's.
    std::function<std::time_t()> Now;
};
