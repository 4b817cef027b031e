// "ecrprog.mem" of any content, looked up for any register type. No block
// that matches leaves the built-in layout untouched.
#include "FuzzSupport.h"

#include "image/MemoryMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::string typeCode(input.Take(2));
    const MemoryMap map = ParseMemoryMap(input.Rest(), typeCode);
    if (!map.Found) {
        const MemoryMap builtIn;
        fuzz::Require(map.FirstBase == builtIn.FirstBase &&
                          map.FirstOffsets == builtIn.FirstOffsets &&
                          map.SecondBase == builtIn.SecondBase &&
                          map.SecondOffsets == builtIn.SecondOffsets &&
                          map.FurtherValue == builtIn.FurtherValue,
                      "no block found, yet the layout changed");
    }
    return 0;
}
