// "ecrprog.chr" of any content. The table always comes out usable: every
// register byte reads back as the character that claimed it or as a blank,
// every code is one or two digits, and a table is called whole exactly when
// nothing is reported about it.
#include "FuzzSupport.h"

#include "image/CharacterTable.h"
#include "image/LoadCharacterTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchDir() + "ecrprog.chr";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    const CharacterTableLoad load = LoadCharacterTable(path);
    fuzz::Require(load.Complete == load.Problem.empty(),
                  "a table called whole with a problem, or the reverse");
    fuzz::Require(load.Table.CodedLines() <= CharacterTable::Size,
                  "more coded lines than characters");

    const CharacterTable& table = load.Table;
    for (int c = 0; c < CharacterTable::Size; ++c) {
        const auto station = static_cast<unsigned char>(c);
        const std::string_view code = table.CodeText(station);
        fuzz::Require(!code.empty() && code.size() <= 2, "a code of no or too many digits");
        for (char digit : code)
            fuzz::Require(digit >= '0' && digit <= '9', "a code that is no number");
        fuzz::Require(table.RegisterByte(station) == std::stoi(std::string(code)) + 31,
                      "a register byte that is not its code plus 31");
        const auto registerByte = static_cast<uint8_t>(c);
        const char back = table.StationChar(registerByte);
        fuzz::Require(back == ' ' ||
                          table.RegisterByte(static_cast<unsigned char>(back)) == registerByte,
                      "a register byte read as a character that does not send it");
    }
    return 0;
}
