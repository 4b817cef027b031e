#pragma once

#include "IdentityTable.h"

#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/programming/BuildProgrammingFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An image reset to its start values, with the shipped character table
// (printable ASCII: "A" is sent as 34, a blank as 01) and the built-in
// captions.
class EncoderFixture : public ::testing::Test {
  protected:
    void SetUp() override { ResetImage(image, captions); }

    ProgrammingSource Source() { return {image, characters, captions}; }

    std::vector<std::string> Written(ProgrammingMode mode,
                                     PluProgramming plus = PluProgramming::Full) {
        return BuildProgrammingFile(mode, Source(), plus).Lines();
    }

    // Text as the register's keys take it, for expected lines.
    std::string Keys(const std::string& text) const { return characters.EncodeText(text); }

    EcrConfigImage image;
    CharacterTable characters = IdentityTable();
    CaptionTable captions;
};
