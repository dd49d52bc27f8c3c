#pragma once

// An archive with every state a record can be in, for the tests of --list and --test and of the
// texts they print:
//   0 ok, 1 empty, 2 no data, 3 ok and inside entry 0's data, 4 cut (it also shares entry 0's
//   last byte), 5 a bad offset.

#include "tools/PakBuilder.h"

#include <cstdint>
#include <string>

namespace quorvin::test {

inline std::string DamagedArchive() {
    TPakBuilder Builder("SND");
    const std::int32_t Data = 256 + 6 * 12;
    Builder.Entry(0x20, "wave").Empty().Record(0x20, 256, -1).Record(0x1A2, Data, 2);
    Builder.Record(0x21, Data + 3, 10).Record(0x20, -5, 3);
    return Builder.Build();
}

} // namespace quorvin::test
