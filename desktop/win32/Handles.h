#pragma once

// Owners of the system objects the Win32 side makes: each is released when its owner goes.

#include "desktop/win32/Win32Api.h"

#include <memory>
#include <type_traits>

namespace quorvin::win32 {

struct TGdiObjectDeleter {
    template <class THandle> void operator()(THandle Object) const { DeleteObject(Object); }
};
struct TIconDeleter {
    void operator()(HICON Icon) const { DestroyIcon(Icon); }
};
// Item lists the shell hands out live in the task allocator.
struct TTaskMemDeleter {
    void operator()(void* Memory) const { CoTaskMemFree(Memory); }
};

using TFontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, TGdiObjectDeleter>;
using TBitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, TGdiObjectDeleter>;
using TIconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, TIconDeleter>;
using TItemIdList = std::unique_ptr<ITEMIDLIST, TTaskMemDeleter>;

} // namespace quorvin::win32
