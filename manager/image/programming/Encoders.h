#pragma once

#include "image/programming/ProgrammingFile.h"
#include "image/programming/ProgrammingSource.h"

// The section encoders: each appends its lines to the file and its entry to
// the section table. Counts come from the model parameters, held within the
// image's tables whatever a register or a file announced.

// 605 (and, on a fiscal register given the service code, 802 first).
void WriteHeader(ProgrammingFile& file, const ProgrammingSource& source);
// 606 trailer line, 610 messages.
void WriteTrailerAndMessages(ProgrammingFile& file, const ProgrammingSource& source);
// 607.
void WriteVatRates(ProgrammingFile& file, const ProgrammingSource& source);
// 630 number of enabled cashiers, 609 their names.
void WriteCashiers(ProgrammingFile& file, const ProgrammingSource& source);
// 601 to 604, and 628 where departments carry an entry limit.
void WriteDepartments(ProgrammingFile& file, const ProgrammingSource& source);
// 608 printer options word, 625 idle time display.
void WriteOptions(ProgrammingFile& file, const ProgrammingSource& source);
// 629, five lines per currency.
void WriteTenders(ProgrammingFile& file, const ProgrammingSource& source);
// 612 alone: the prices of the PLUs in use.
void WritePluPrices(ProgrammingFile& file, const ProgrammingSource& source);
// Every PLU section over every PLU in use: for a register whose memory is
// clear, or when several registers are programmed at once.
void WriteFullPlu(ProgrammingFile& file, const ProgrammingSource& source);
// Only what differs from the read-back copy of a verification read.
void WriteDifferentialPlu(ProgrammingFile& file, const ProgrammingSource& source);
// One PLU, each section ended on its own line; no opening or closing line.
void WriteSinglePlu(ProgrammingFile& file, const ProgrammingSource& source, int plu);
