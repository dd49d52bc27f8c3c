#pragma once

// Whether the TGA image of an entry can be read, found out without reading it: what a listing
// asks of every texture to name its file. The entry is walked as a stream, in constant memory.

#include "runtime/StopCheck.h"

#include <cstdint>

namespace quorvin {

class TEntryReader;

// Throws the TTgaError that DecodeTga would throw for the entry's bytes from Start on, and
// returns where it would read the image whole. Reads the header, the image id and the colour map,
// then only the map indices of a colour-mapped image and the packet heads of a run-length one: no
// pixel is made.
void CheckTga(TEntryReader& Entry, std::int64_t Start, const TStopCheck& Stop = {});

} // namespace quorvin
