#pragma once

// A second reader of the station's table files: Debian's python3-dbf, run by
// the system's own Python (the one that sees Debian's modules).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

inline bool IndependentReaderAvailable() {
    return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0;
}

// One line per record the reader sees: "deleted|field|field|..." with the
// fields' values as it reads them (text stripped, numbers and logicals as
// Python prints them), then "count N".
inline std::string ReadWithIndependentReader(const std::string& path) {
    const std::string script =
        "import sys, warnings, dbf\n"
        "warnings.simplefilter('ignore')\n"
        "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
        "for r in t:\n"
        "    vals = ['' if v is None else (v.strip() if isinstance(v, str) else str(v)) for v in "
        "r]\n"
        "    print(('*' if dbf.is_deleted(r) else ' ') + '|' + '|'.join(vals))\n"
        "print('count', len(t))\n"
        "t.close()\n";
    const std::string command = "/usr/bin/python3 -W ignore -c \"$VEMO_PY\" '" + path + "' 2>&1";
    ::setenv("VEMO_PY", script.c_str(), 1);
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), got);
        ::pclose(pipe);
    }
    return output;
}
