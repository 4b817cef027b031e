#pragma once

#include "DbfBuilder.h"
#include "SampleImage.h"
#include "TempFolder.h"
#include "audit/AuditTrail.h"
#include "files/DataFileWriter.h"

#include <sqlite3.h>

#include <string>

// A station's data folder as a shop has it: "Default.txt" naming an article
// table in a folder of its own and the folder of the data files, "Ports.txt",
// an audit log and a history database.
struct StationFolders {
    TempFolder data;
    TempFolder shop; // articles.dbf (+ .mdx, journal) and the data files

    std::string TablePath() const { return shop.File("articles.dbf"); }

    void Fill(int articles = 20) {
        std::vector<Article> rows;
        for (int i = 0; i < articles; ++i)
            rows.push_back({.code = std::to_string(8000 + i), .price = std::to_string(100 + i)});
        shop.Write("articles.dbf", BuildArticleDbf(rows));
        WriteDataFile(shop.File("shop.dat"), *SampleImage());
        shop.Write("notes.txt", "not a data file\r\n");
        // Six lines: model, table folder, table, data file folder, report folder, font.
        data.Write("Default.txt", "0 0 0\r\n" + shop.Dir() + "\r\narticles.dbf\r\n" + shop.Dir() +
                                      "\r\n" + shop.Dir() + "\r\nCourierCTT\r\n");
        data.Write("Ports.txt", "9600 /dev/ttyUSB0\r\n");
        AuditTrail trail(data.Dir(), "vemo");
        trail.Record(AuditAction::LoadDatabase, "", TablePath());
        MakeHistory();
    }

    void MakeHistory() const {
        sqlite3* db = nullptr;
        sqlite3_open(data.File("history.sqlite").c_str(), &db);
        sqlite3_exec(db,
                     "create table closing(ecr integer, number integer, total integer);"
                     "insert into closing values (1, 41, 123450), (2, 17, 9900);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};
