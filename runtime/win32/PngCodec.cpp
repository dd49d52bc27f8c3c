// PNG files through the Windows Imaging Component (WIC), a COM server of the system's. Each call
// holds COM on its thread for as long as it runs, and every COM object it makes is released
// before COM is.
//
// Writing: WIC's PNG encoder takes grey, BGR, BGRA and 8-bit indexed frames, so Rgb and Rgba go to
// it with red and blue swapped, and GreyAlpha, for which it has no format, as BGRA with the grey in
// all three colours: the file is an RGBA PNG of the same pixels, a little larger than a grey one
// with alpha would be. Its best compression is its adaptive choice of filter for each row: WIC has
// no setting for zlib's level and uses its own.
//
// Reading: the first frame, whatever its colour type and depth, through WIC's format converter as
// non-premultiplied RGBA, or as BGRA swapped back where the converter has no RGBA (Windows 7
// without its platform update). The checks of the file's signature, size and CRCs are ours, made
// before WIC sees it (CheckChunks), so that both systems refuse the same files.

#include "runtime/PngCodec.h"

#include "runtime/Translation.h"
#include "runtime/win32/WideText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
// clang-format on

namespace quorvin {

namespace {

// The most rows of a strip.
constexpr std::uint32_t kMaxSide = 32768;

// The bytes of pixels one call of WIC's writes or copies at most, so that its UINT sizes hold
// them and a stop is seen between two of them within a fraction of a second.
constexpr std::size_t kStripBytes = std::size_t{4} << 20;

// One reference to a COM object, released when the holder goes.
template <class T> class TComPointer {
public:
    TComPointer() = default;
    TComPointer(TComPointer&& Other) noexcept : FObject(std::exchange(Other.FObject, nullptr)) {}
    TComPointer& operator=(TComPointer&& Other) noexcept {
        if (this != &Other) {
            Reset();
            FObject = std::exchange(Other.FObject, nullptr);
        }
        return *this;
    }
    TComPointer(const TComPointer&) = delete;
    TComPointer& operator=(const TComPointer&) = delete;
    ~TComPointer() { Reset(); }

    T* Get() const { return FObject; }
    T* operator->() const { return FObject; }
    // Where a call that makes an object puts it; what the holder held is released first.
    T** Receive() {
        Reset();
        return &FObject;
    }

private:
    void Reset() {
        if (FObject != nullptr) {
            std::exchange(FObject, nullptr)->Release();
        }
    }

    T* FObject = nullptr;
};

struct TLocalFree {
    void operator()(wchar_t* Memory) const { LocalFree(Memory); }
};

// The system's description of Result followed by its number, or the number alone where the
// system has none: "The parameter is incorrect (HRESULT 0x80070057)".
std::string ReasonOf(HRESULT Result) {
    char Code[32];
    std::snprintf(Code, sizeof Code, "HRESULT 0x%08lX", static_cast<unsigned long>(Result));
    wchar_t* Buffer = nullptr;
    const DWORD Length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(Result), 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, TLocalFree> Owned(Buffer);
    std::wstring Text = Length != 0 ? std::wstring(Buffer, Length) : std::wstring();
    // It goes into a sentence of ours: without its line end and full stop.
    while (!Text.empty() && (Text.back() == L'.' || Text.back() == L'\r' || Text.back() == L'\n' ||
                             Text.back() == L' ')) {
        Text.pop_back();
    }
    return Text.empty() ? std::string(Code) : win32::Utf8FromWide(Text) + " (" + Code + ")";
}

[[noreturn]] void ThrowRefusal(const std::string& Reason) {
    throw TPngError(FormatText(Tr("the PNG codec refused it: {0}"), {Reason}));
}

[[noreturn]] void ThrowFailure(HRESULT Result) {
    if (Result == E_OUTOFMEMORY || Result == HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)) {
        ThrowOutOfMemory();
    }
    ThrowRefusal(ReasonOf(Result));
}

void Check(HRESULT Result) {
    if (FAILED(Result)) {
        ThrowFailure(Result);
    }
}

// COM on the calling thread for one call. A thread without COM joins the multithreaded apartment
// and leaves it at the end; S_FALSE (it was in that apartment already) counts the same and is
// balanced the same. A thread in a single-threaded apartment (RPC_E_CHANGED_MODE) stays in it, as
// it was, and WIC's objects live there for the call.
class TComUse {
public:
    TComUse() {
        const HRESULT Result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (Result != RPC_E_CHANGED_MODE) {
            Check(Result);
            FJoined = true;
        }
    }
    TComUse(const TComUse&) = delete;
    TComUse& operator=(const TComUse&) = delete;
    ~TComUse() {
        if (FJoined) {
            CoUninitialize();
        }
    }

private:
    bool FJoined = false;
};

TComPointer<IWICImagingFactory> MakeFactory() {
    TComPointer<IWICImagingFactory> Factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, reinterpret_cast<void**>(Factory.Receive())));
    return Factory;
}

UINT AsUint(std::size_t Value) {
    if (Value > UINT_MAX) {
        ThrowRefusal(Tr("the image is larger than 32768 pixels across or down"));
    }
    return static_cast<UINT>(Value);
}

// The frame layout an image goes to the encoder in, the one closest to its own that every PNG
// encoder of WIC's takes.
const WICPixelFormatGUID& LayoutOf(TPixelFormat Format) {
    switch (Format) {
    case TPixelFormat::Grey:
        return GUID_WICPixelFormat8bppGray;
    case TPixelFormat::Rgb:
        return GUID_WICPixelFormat24bppBGR;
    case TPixelFormat::Indexed:
        return GUID_WICPixelFormat8bppIndexed;
    case TPixelFormat::GreyAlpha:
    case TPixelFormat::Rgba:
        break;
    }
    return GUID_WICPixelFormat32bppBGRA;
}

std::size_t LayoutBytes(TPixelFormat Format) {
    return Format == TPixelFormat::GreyAlpha ? 4 : BytesPerPixel(Format);
}

// Rows First to First + Count of Image in the layout of LayoutOf, into Out.
void PutInLayout(const TPixelImage& Image, std::uint32_t First, std::uint32_t Count,
                 std::vector<std::uint8_t>& Out) {
    const std::size_t Pixels = std::size_t{Image.Width} * Count;
    const std::uint8_t* From =
        Image.Pixels.data() + std::size_t{Image.Width} * First * BytesPerPixel(Image.Format);
    Out.resize(Pixels * LayoutBytes(Image.Format));
    std::uint8_t* To = Out.data();
    switch (Image.Format) {
    case TPixelFormat::Grey:
    case TPixelFormat::Indexed:
        std::memcpy(To, From, Pixels);
        break;
    case TPixelFormat::GreyAlpha:
        for (std::size_t At = 0; At < Pixels; ++At, From += 2, To += 4) {
            To[0] = To[1] = To[2] = From[0];
            To[3] = From[1];
        }
        break;
    case TPixelFormat::Rgb:
    case TPixelFormat::Rgba: {
        const std::size_t Step = BytesPerPixel(Image.Format);
        std::memcpy(To, From, Pixels * Step);
        for (std::size_t At = 0; At < Pixels; ++At, To += Step) {
            std::swap(To[0], To[2]);
        }
        break;
    }
    }
}

// Image's palette as WIC's colours, 0xAARRGGBB.
std::vector<WICColor> ColoursOf(const TPixelImage& Image) {
    std::vector<WICColor> Colours;
    for (std::size_t At = 0; At + 3 < Image.Palette.size(); At += 4) {
        Colours.push_back(WICColor{Image.Palette[At + 3]} << 24 |
                          WICColor{Image.Palette[At]} << 16 | WICColor{Image.Palette[At + 1]} << 8 |
                          WICColor{Image.Palette[At + 2]});
    }
    return Colours;
}

bool HasAlpha(const TPixelImage& Image, const std::vector<WICColor>& Colours) {
    if (Image.Format == TPixelFormat::Indexed) {
        return std::any_of(Colours.begin(), Colours.end(),
                           [](WICColor Colour) { return Colour >> 24 != 0xFF; });
    }
    return Image.Format == TPixelFormat::GreyAlpha || Image.Format == TPixelFormat::Rgba;
}

// Whether pixels in 8-bit channels, with alpha or not, go to Format and keep every value.
bool KeepsEveryValue(const WICPixelFormatGUID& Format, bool Alpha) {
    if (IsEqualGUID(Format, GUID_WICPixelFormat32bppBGRA) ||
        IsEqualGUID(Format, GUID_WICPixelFormat32bppRGBA)) {
        return true;
    }
    return !Alpha && (IsEqualGUID(Format, GUID_WICPixelFormat24bppBGR) ||
                      IsEqualGUID(Format, GUID_WICPixelFormat24bppRGB) ||
                      IsEqualGUID(Format, GUID_WICPixelFormat32bppBGR));
}

void ChooseBestFilters(IPropertyBag2* Options) {
    PROPBAG2 Option{};
    Option.pstrName = const_cast<LPOLESTR>(L"FilterOption");
    VARIANT Value{};
    Value.vt = VT_UI1;
    Value.bVal = static_cast<BYTE>(WICPngFilterAdaptive);
    Check(Options->Write(1, &Option, &Value));
}

// The whole of Stream, from its start.
std::vector<std::byte> ReadAll(IStream* Stream) {
    STATSTG Status{};
    Check(Stream->Stat(&Status, STATFLAG_NONAME));
    if (Status.cbSize.QuadPart > SIZE_MAX) {
        ThrowOutOfMemory();
    }
    std::vector<std::byte> Bytes(static_cast<std::size_t>(Status.cbSize.QuadPart));
    LARGE_INTEGER Start{};
    Check(Stream->Seek(Start, STREAM_SEEK_SET, nullptr));
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        ULONG Read = 0;
        const ULONG Want =
            static_cast<ULONG>(std::min<std::size_t>(Bytes.size() - Done, kStripBytes));
        Check(Stream->Read(Bytes.data() + Done, Want, &Read));
        if (Read == 0) {
            ThrowFailure(STG_E_READFAULT);
        }
        Done += Read;
    }
    return Bytes;
}

std::uint32_t Crc32(std::span<const std::byte> Bytes) {
    static const auto kTable = [] {
        std::array<std::uint32_t, 256> Table{};
        for (std::uint32_t Entry = 0; Entry < 256; ++Entry) {
            std::uint32_t Crc = Entry;
            for (int Bit = 0; Bit < 8; ++Bit) {
                Crc = (Crc & 1) != 0 ? 0xEDB88320 ^ Crc >> 1 : Crc >> 1;
            }
            Table[Entry] = Crc;
        }
        return Table;
    }();
    std::uint32_t Crc = 0xFFFFFFFF;
    for (const std::byte Byte : Bytes) {
        Crc = kTable[(Crc ^ std::to_integer<std::uint32_t>(Byte)) & 0xFF] ^ Crc >> 8;
    }
    return ~Crc;
}

std::uint32_t Big32(std::span<const std::byte> Bytes) {
    std::uint32_t Value = 0;
    for (const std::byte Byte : Bytes.first(4)) {
        Value = Value << 8 | std::to_integer<std::uint32_t>(Byte);
    }
    return Value;
}

bool IsLetter(std::byte Byte) {
    const char Letter = static_cast<char>(Byte);
    return (Letter >= 'A' && Letter <= 'Z') || (Letter >= 'a' && Letter <= 'z');
}

// What WIC is not asked about, so that every system reads the same files: the signature; the
// header's size against Limits, before WIC is given a chance to make room for the pixels it
// claims; the CRC of
// every chunk that a decoder cannot pass over (its name starts with a capital), which libpng
// checks and WIC does not everywhere; and the end chunk, without which WIC reads what there is.
void CheckChunks(std::span<const std::byte> Bytes, const TPngLimits& Limits) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (Bytes.size() < sizeof kSignature || std::memcmp(Bytes.data(), kSignature, 8) != 0) {
        throw TPngError(Tr("it is not a PNG file"));
    }
    if (const std::optional<TPngHeader> Header = ReadPngHeader(Bytes)) {
        CheckPngLimits(*Header, Limits);
    }
    for (std::size_t At = sizeof kSignature;;) {
        if (Bytes.size() - At < 12 || Big32(Bytes.subspan(At)) > Bytes.size() - At - 12) {
            ThrowRefusal(Tr("the file ends before its image does"));
        }
        const std::size_t Length = Big32(Bytes.subspan(At));
        const auto Type = Bytes.subspan(At + 4, 4);
        if (!std::all_of(Type.begin(), Type.end(), IsLetter)) {
            return; // no chunk: WIC's to refuse
        }
        if (std::to_integer<char>(Type[0]) <= 'Z' &&
            Crc32(Bytes.subspan(At + 4, 4 + Length)) != Big32(Bytes.subspan(At + 8 + Length))) {
            const std::string Name(reinterpret_cast<const char*>(Type.data()), 4);
            ThrowRefusal(FormatText(Tr("its {0} chunk is damaged"), {Name}));
        }
        if (std::memcmp(Type.data(), "IEND", 4) == 0) {
            return;
        }
        At += 12 + Length;
    }
}

} // namespace

std::vector<std::byte> EncodePng(const TPixelImage& Image, const TStopCheck& Stop) {
    CheckPixelImage(Image);
    const TComUse Com;
    const auto Factory = MakeFactory();
    TComPointer<IStream> Stream;
    Check(CreateStreamOnHGlobal(nullptr, TRUE, Stream.Receive()));
    TComPointer<IWICBitmapEncoder> Encoder;
    Check(Factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, Encoder.Receive()));
    Check(Encoder->Initialize(Stream.Get(), WICBitmapEncoderNoCache));
    TComPointer<IWICBitmapFrameEncode> Frame;
    TComPointer<IPropertyBag2> Options;
    Check(Encoder->CreateNewFrame(Frame.Receive(), Options.Receive()));
    ChooseBestFilters(Options.Get());
    Check(Frame->Initialize(Options.Get()));
    Check(Frame->SetSize(Image.Width, Image.Height));

    std::vector<WICColor> Colours = ColoursOf(Image);
    TComPointer<IWICPalette> Palette;
    if (Image.Format == TPixelFormat::Indexed) {
        Check(Factory->CreatePalette(Palette.Receive()));
        Check(Palette->InitializeCustom(Colours.data(), static_cast<UINT>(Colours.size())));
        Check(Frame->SetPalette(Palette.Get()));
    }
    const WICPixelFormatGUID& Layout = LayoutOf(Image.Format);
    WICPixelFormatGUID Taken = Layout;
    Check(Frame->SetPixelFormat(&Taken));

    const std::size_t Stride = std::size_t{Image.Width} * LayoutBytes(Image.Format);
    std::vector<std::uint8_t> Rows;
    if (IsEqualGUID(Taken, Layout)) {
        const std::uint32_t StripRows =
            static_cast<std::uint32_t>(std::clamp<std::size_t>(kStripBytes / Stride, 1, kMaxSide));
        for (std::uint32_t First = 0; First < Image.Height; First += StripRows) {
            CheckStop(Stop);
            const std::uint32_t Count = std::min(StripRows, Image.Height - First);
            PutInLayout(Image, First, Count, Rows);
            Check(Frame->WritePixels(Count, AsUint(Stride), AsUint(Rows.size()), Rows.data()));
        }
    } else if (KeepsEveryValue(Taken, HasAlpha(Image, Colours))) {
        // This encoder takes another layout: WIC's converter makes it, as it loses nothing here.
        PutInLayout(Image, 0, Image.Height, Rows);
        TComPointer<IWICBitmap> Bitmap;
        Check(Factory->CreateBitmapFromMemory(Image.Width, Image.Height, Layout, AsUint(Stride),
                                              AsUint(Rows.size()), Rows.data(), Bitmap.Receive()));
        if (Palette.Get() != nullptr) {
            Check(Bitmap->SetPalette(Palette.Get()));
        }
        TComPointer<IWICFormatConverter> Converter;
        Check(Factory->CreateFormatConverter(Converter.Receive()));
        Check(Converter->Initialize(Bitmap.Get(), Taken, WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom));
        Check(Frame->WriteSource(Converter.Get(), nullptr));
    } else {
        ThrowFailure(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    }
    Check(Frame->Commit());
    Check(Encoder->Commit());
    return ReadAll(Stream.Get());
}

TPixelImage DecodePng(std::span<const std::byte> Bytes, const TPngLimits& Limits,
                      const TStopCheck& Stop) {
    CheckChunks(Bytes, Limits);
    if (Bytes.size() > MAXDWORD) {
        ThrowFailure(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
    }
    const TComUse Com;
    const auto Factory = MakeFactory();
    TComPointer<IWICStream> Stream;
    Check(Factory->CreateStream(Stream.Receive()));
    // WIC only reads the bytes: its parameter is not const.
    Check(
        Stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<std::byte*>(Bytes.data())),
                                     static_cast<DWORD>(Bytes.size())));
    TComPointer<IWICBitmapDecoder> Decoder;
    Check(Factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, Decoder.Receive()));
    Check(Decoder->Initialize(Stream.Get(), WICDecodeMetadataCacheOnDemand));
    TComPointer<IWICBitmapFrameDecode> Frame;
    Check(Decoder->GetFrame(0, Frame.Receive()));

    TPixelImage Image;
    Image.Format = TPixelFormat::Rgba;
    Check(Frame->GetSize(&Image.Width, &Image.Height));
    // The frame's own size is held to the limits too, before a pixel is copied.
    CheckPngLimits({Image.Width, Image.Height}, Limits);
    TComPointer<IWICFormatConverter> Converter;
    Check(Factory->CreateFormatConverter(Converter.Receive()));
    bool Swapped = false;
    if (FAILED(Converter->Initialize(Frame.Get(), GUID_WICPixelFormat32bppRGBA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        Check(Factory->CreateFormatConverter(Converter.Receive()));
        Check(Converter->Initialize(Frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                    WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom));
        Swapped = true;
    }
    const std::size_t Stride = std::size_t{Image.Width} * 4;
    const std::uint64_t Size = std::uint64_t{Stride} * Image.Height;
    if (Size > SIZE_MAX) {
        ThrowOutOfMemory();
    }
    // No more than the file's bytes can inflate to: deflate makes at most 1032 bytes of one, and a
    // byte of 1-bit pixels makes 32 bytes of RGBA. The pixels grow strip by strip within that.
    const std::uint64_t Inflated = std::uint64_t{Bytes.size()} * 1032 * 32 + Stride;
    Image.Pixels.reserve(static_cast<std::size_t>(std::min(Size, Inflated)));
    const std::uint32_t StripRows = static_cast<std::uint32_t>(
        std::clamp<std::size_t>(kStripBytes / std::max<std::size_t>(Stride, 1), 1, kMaxSide));
    for (std::uint32_t First = 0; First < Image.Height; First += StripRows) {
        CheckStop(Stop);
        const std::uint32_t Count = std::min(StripRows, Image.Height - First);
        Image.Pixels.resize(Stride * (First + Count));
        const WICRect Strip{0, static_cast<INT>(First), static_cast<INT>(Image.Width),
                            static_cast<INT>(Count)};
        Check(Converter->CopyPixels(&Strip, AsUint(Stride), AsUint(Stride * Count),
                                    Image.Pixels.data() + Stride * First));
    }
    if (Swapped) {
        for (std::size_t Pixel = 0; Pixel < Image.Pixels.size(); Pixel += 4) {
            std::swap(Image.Pixels[Pixel], Image.Pixels[Pixel + 2]);
        }
    }
    return Image;
}

} // namespace quorvin
