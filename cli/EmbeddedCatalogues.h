#pragma once

// The compiled catalogues built into a Windows program (made at build time from po/ by
// cmake/EmbedCatalogues.cmake).

#include <cstddef>

namespace quorvin {

struct TEmbeddedCatalogue {
    const char* Language; // "ru"; nullptr ends the table
    const unsigned char* Bytes;
    std::size_t Size;
};

extern const TEmbeddedCatalogue kEmbeddedCatalogues[];

} // namespace quorvin
