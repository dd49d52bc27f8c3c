// PNG files through libpng's classic interface: the simplified one cannot set the compression
// level, and reads through a gamma correction that would change the pixels of a file whose gAMA
// chunk is not sRGB's. libpng reports its errors by longjmp: every libpng call of a function lies
// between its setjmp and its end, and nothing there owns a resource that longjmp would skip.

#include "runtime/PngCodec.h"

#include "runtime/Translation.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <png.h>
#include <string>

namespace quorvin {

namespace {

// What libpng said when it gave up, and where to go then.
struct TPngFailure {
    std::jmp_buf Jump;
    char Message[256] = "";
};

[[noreturn]] void OnPngError(png_structp Png, png_const_charp Message) {
    auto* Failure = static_cast<TPngFailure*>(png_get_error_ptr(Png));
    std::strncpy(Failure->Message, Message, sizeof Failure->Message - 1);
    std::longjmp(Failure->Jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The libpng structures of one read or write, released on every path.
class TPngSession {
public:
    TPngSession(bool Writing, TPngFailure& Failure) : FWriting(Writing) {
        FPng =
            Writing
                ? png_create_write_struct(PNG_LIBPNG_VER_STRING, &Failure, OnPngError, OnPngWarning)
                : png_create_read_struct(PNG_LIBPNG_VER_STRING, &Failure, OnPngError, OnPngWarning);
        if (FPng != nullptr) {
            FInfo = png_create_info_struct(FPng);
        }
        if (FInfo == nullptr) {
            Release();
            ThrowOutOfMemory();
        }
    }
    TPngSession(const TPngSession&) = delete;
    TPngSession& operator=(const TPngSession&) = delete;
    ~TPngSession() { Release(); }

    png_structp Png() const { return FPng; }
    png_infop Info() const { return FInfo; }

private:
    void Release() {
        if (FPng == nullptr) {
            return;
        }
        if (FWriting) {
            png_destroy_write_struct(&FPng, FInfo != nullptr ? &FInfo : nullptr);
        } else {
            png_destroy_read_struct(&FPng, FInfo != nullptr ? &FInfo : nullptr, nullptr);
        }
        FPng = nullptr;
    }

    bool FWriting;
    png_structp FPng = nullptr;
    png_infop FInfo = nullptr;
};

// No exception may leave through libpng's C frames: a failure to grow the file becomes libpng's.
void AppendBytes(png_structp Png, png_bytep Data, png_size_t Count) {
    auto* Out = static_cast<std::vector<std::byte>*>(png_get_io_ptr(Png));
    const auto* From = reinterpret_cast<const std::byte*>(Data);
    try {
        Out->insert(Out->end(), From, From + Count);
    } catch (const std::bad_alloc&) {
        png_error(Png, "Out of memory");
    }
}

void FlushNothing(png_structp) {}

// The bytes the file being written takes at first; it grows as it needs.
constexpr std::size_t kFirstOutput = std::size_t{1} << 20;

struct TMemorySource {
    std::span<const std::byte> Bytes;
    std::size_t At = 0;
    TPixelImage* Image = nullptr;
};

void ReadBytes(png_structp Png, png_bytep Into, png_size_t Count) {
    auto* Source = static_cast<TMemorySource*>(png_get_io_ptr(Png));
    if (Source->Bytes.size() - Source->At < Count) {
        png_error(Png, "the file ends before its image does");
    }
    std::memcpy(Into, Source->Bytes.data() + Source->At, Count);
    Source->At += Count;
}

int ColourTypeOf(TPixelFormat Format) {
    switch (Format) {
    case TPixelFormat::Grey:
        return PNG_COLOR_TYPE_GRAY;
    case TPixelFormat::GreyAlpha:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case TPixelFormat::Rgb:
        return PNG_COLOR_TYPE_RGB;
    case TPixelFormat::Indexed:
        return PNG_COLOR_TYPE_PALETTE;
    case TPixelFormat::Rgba:
        break;
    }
    return PNG_COLOR_TYPE_RGB_ALPHA;
}

[[noreturn]] void ThrowPngError(const TPngFailure& Failure) {
    throw TPngError(FormatText(Tr("the PNG codec refused it: {0}"), {Failure.Message}));
}

} // namespace

std::vector<std::byte> EncodePng(const TPixelImage& Image, const TStopCheck& Stop) {
    CheckPixelImage(Image);
    const std::size_t RowBytes = std::size_t{Image.Width} * BytesPerPixel(Image.Format);
    std::vector<std::byte> Out;
    // The file grows as it is written: an image of few colours makes a file far smaller than its
    // pixels, and nothing is taken for pixels it does not need.
    Out.reserve(std::min<std::size_t>(RowBytes * Image.Height / 2, kFirstOutput) + 1024);
    std::vector<png_color> Palette;
    std::vector<png_byte> Alphas;
    if (Image.Format == TPixelFormat::Indexed) {
        for (std::size_t At = 0; At + 3 < Image.Palette.size(); At += 4) {
            Palette.push_back({Image.Palette[At], Image.Palette[At + 1], Image.Palette[At + 2]});
            Alphas.push_back(Image.Palette[At + 3]);
        }
        // Trailing opaque entries need no tRNS byte.
        while (!Alphas.empty() && Alphas.back() == 0xFF) {
            Alphas.pop_back();
        }
    }
    TPngFailure Failure;
    TPngSession Session(true, Failure);
    png_structp const Png = Session.Png();
    png_infop const Info = Session.Info();
    // Out is libpng's own before the jump is set, so that every change to it is in memory when a
    // call of libpng's gives up.
    png_set_write_fn(Png, &Out, AppendBytes, FlushNothing);
    if (setjmp(Failure.Jump) != 0) {
        ThrowPngError(Failure);
    }
    png_set_compression_level(Png, 9);
    png_set_IHDR(Png, Info, Image.Width, Image.Height, 8, ColourTypeOf(Image.Format),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (Image.Format == TPixelFormat::Indexed) {
        png_set_PLTE(Png, Info, Palette.data(), static_cast<int>(Palette.size()));
        if (!Alphas.empty()) {
            png_set_tRNS(Png, Info, Alphas.data(), static_cast<int>(Alphas.size()), nullptr);
        }
    }
    png_write_info(Png, Info);
    const auto* Row = Image.Pixels.data();
    for (std::uint32_t Y = 0; Y < Image.Height; ++Y, Row += RowBytes) {
        // A stop leaves from here, between two calls of libpng's: no libpng frame is skipped.
        CheckStop(Stop);
        png_write_row(Png, Row);
    }
    png_write_end(Png, nullptr);
    return Out;
}

TPixelImage DecodePng(std::span<const std::byte> Bytes, const TPngLimits& Limits,
                      const TStopCheck& Stop) {
    if (Bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(Bytes.data()), 0, 8)) {
        throw TPngError(Tr("it is not a PNG file"));
    }
    if (const std::optional<TPngHeader> Header = ReadPngHeader(Bytes)) {
        CheckPngLimits(*Header, Limits);
    }
    TPixelImage Image;
    TMemorySource Source{Bytes, 0, &Image};
    TPngFailure Failure;
    TPngSession Session(false, Failure);
    png_structp const Png = Session.Png();
    // Image is reachable from libpng (through Source) before the jump is set, so that every change
    // to it is in memory when a call of libpng's gives up.
    png_set_read_fn(Png, &Source, ReadBytes);
    if (setjmp(Failure.Jump) != 0) {
        ThrowPngError(Failure);
    }
    // The header was checked above; libpng holds to the same limits whatever it reads, and takes
    // no more for a chunk it keeps (a colour profile, a text) than the pixels would take.
    png_set_user_limits(Png, Limits.MostWidth, Limits.MostHeight);
    png_set_chunk_malloc_max(
        Png, static_cast<png_alloc_size_t>(std::clamp<std::uint64_t>(
                 Limits.MostPixels * 4, std::uint64_t{1} << 20, std::uint64_t{64} << 20)));
    png_read_info(Png, Session.Info());
    // Every colour type and depth as 8-bit RGBA, with no gamma applied: the pixels as stored.
    png_set_expand(Png);
    png_set_strip_16(Png);
    png_set_gray_to_rgb(Png);
    png_set_add_alpha(Png, 0xFF, PNG_FILLER_AFTER);
    const int Passes = png_set_interlace_handling(Png);
    png_read_update_info(Png, Session.Info());
    Image.Width = png_get_image_width(Png, Session.Info());
    Image.Height = png_get_image_height(Png, Session.Info());
    Image.Format = TPixelFormat::Rgba;
    const std::size_t RowBytes = std::size_t{Image.Width} * 4;
    if (png_get_rowbytes(Png, Session.Info()) != RowBytes ||
        std::uint64_t{RowBytes} * Image.Height > SIZE_MAX) {
        png_error(Png, "the image is too large for this system's memory");
    }
    if (Passes > 1) {
        // Every pass of an interlaced image goes over the whole of it.
        Image.Pixels.resize(RowBytes * Image.Height);
    } else {
        // No more than the file's bytes can inflate to: deflate makes at most 1032 bytes of one,
        // and a byte of 1-bit pixels makes 32 bytes of RGBA.
        const std::uint64_t Inflated = std::uint64_t{Bytes.size()} * 1032 * 32 + RowBytes;
        Image.Pixels.reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>(std::uint64_t{RowBytes} * Image.Height, Inflated)));
    }
    for (int Pass = 0; Pass < Passes; ++Pass) {
        for (std::uint32_t Y = 0; Y < Image.Height; ++Y) {
            // A stop leaves from here, between two calls of libpng's: no libpng frame is skipped.
            CheckStop(Stop);
            if (Passes == 1) {
                // Rows take memory as they arrive: a header that claims more than the file holds
                // fails on the first row missing, not after the whole image was taken.
                Image.Pixels.resize(RowBytes * (Y + 1));
            }
            png_read_row(Png, Image.Pixels.data() + RowBytes * Y, nullptr);
        }
    }
    png_read_end(Png, nullptr);
    return Image;
}

} // namespace quorvin
