#pragma once

#include "image/programming/ProgrammingFile.h"
#include "image/programming/ProgrammingMode.h"
#include "image/programming/ProgrammingSource.h"

// How the PLUs of a PLU-sending mode go out.
enum class PluProgramming {
    Full,         // every PLU section over every PLU in use
    Differential, // only what differs from the read-back copy
};

// The whole programming file of one Configure command: the opening line,
// the sections of the mode, and the closing line where the registers want
// one.
ProgrammingFile BuildProgrammingFile(ProgrammingMode mode, const ProgrammingSource& source,
                                     PluProgramming plus);

// The file that sends one PLU from the PLU editor.
ProgrammingFile BuildSinglePluFile(const ProgrammingSource& source, int plu);
