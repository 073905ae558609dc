// Hand-written x86 and MMX pixmap routines, for 32-bit x86 and x86-64.
//
// Each gives byte for byte the result of the portable routine it stands in
// for. The row loops run at least once, so each routine returns before them
// on an empty rectangle. Index registers are pointer-sized; the inner loops
// run a negative index up to zero against the row's end, or a positive one up
// to the row's width. Loop heads are aligned, so that the speed of a loop
// does not depend on where the linker puts it.

#include "NuvLib/Pixmap.h"
#include "drawing/PixmapGeometry.h"

#if !defined(__i386__) && !defined(__x86_64__)
#error "x86 or x86-64 only"
#endif

using nuv::isEmptyRect;
using nuv::pixelAt;

namespace {

// The conversions' row loop, for the row ending at %[s] and %[d], with the
// negative index %[i] counting up to zero. Each pixel: load the source byte,
// zero-extend it, load its SIZE-byte table entry with LOAD and store it with
// STORE from the register named with modifier REG. Two pixels per pass (the
// first alone when the count is odd): the same steps, but a one-pixel loop
// ran at half speed on some code placements and buffers.
// clang-format off
#define NUV_CONVERT_ROW(LOAD, STORE, REG, SIZE) \
    "test $1, %[i]\n\t" \
    "jz 1f\n\t" \
    "movzbl (%[s],%[i]), %k[pixel]\n\t" \
    LOAD " (%[table],%[pixel]," SIZE "), %k[pixel]\n\t" \
    STORE " %" REG "[pixel], (%[d],%[i]," SIZE ")\n\t" \
    "add $1, %[i]\n\t" \
    "jz 2f\n" \
    ".p2align 4\n" \
    "1:\n\t" \
    "movzbl (%[s],%[i]), %k[pixel]\n\t" \
    "movzbl 1(%[s],%[i]), %k[next]\n\t" \
    LOAD " (%[table],%[pixel]," SIZE "), %k[pixel]\n\t" \
    LOAD " (%[table],%[next]," SIZE "), %k[next]\n\t" \
    STORE " %" REG "[pixel], (%[d],%[i]," SIZE ")\n\t" \
    STORE " %" REG "[next], " SIZE "(%[d],%[i]," SIZE ")\n\t" \
    "add $2, %[i]\n\t" \
    "jnz 1b\n" \
    "2:"
// clang-format on

template <typename Pixel>
void convertRect(const uint8_t* src, int32_t srcPitch, Pixel* dst, int32_t dstPitch, int32_t x,
                 int32_t y, int32_t w, int32_t h, const Pixel* table) {
    static_assert(sizeof(Pixel) == 2 || sizeof(Pixel) == 4);
    if (isEmptyRect(w, h))
        return;
    const uint8_t* sEnd = pixelAt(src, srcPitch, x, y) + w;
    Pixel* dEnd = pixelAt(dst, dstPitch, x, y) + w;
    int32_t rows = h;
    do {
        intptr_t i = -intptr_t{w};
        uintptr_t pixel, next;
        if constexpr (sizeof(Pixel) == 2)
            asm volatile(NUV_CONVERT_ROW("movzwl", "movw", "w", "2")
                         : [i] "+r"(i), [pixel] "=&r"(pixel), [next] "=&r"(next)
                         : [s] "r"(sEnd), [d] "r"(dEnd), [table] "r"(table)
                         : "memory", "cc");
        else
            asm volatile(NUV_CONVERT_ROW("movl", "movl", "k", "4")
                         : [i] "+r"(i), [pixel] "=&r"(pixel), [next] "=&r"(next)
                         : [s] "r"(sEnd), [d] "r"(dEnd), [table] "r"(table)
                         : "memory", "cc");
        sEnd += srcPitch;
        dEnd += dstPitch;
    } while (--rows);
}

} // namespace

NUV_EXTERN_C void Nuv_X86_PixmapConvertRect8to16(const uint8_t* src, int32_t srcPitch,
                                                 uint16_t* dst, int32_t dstPitch, int32_t x,
                                                 int32_t y, int32_t w, int32_t h,
                                                 const uint16_t* table) {
    convertRect(src, srcPitch, dst, dstPitch, x, y, w, h, table);
}

NUV_EXTERN_C void Nuv_X86_PixmapConvertRect8to32(const uint8_t* src, int32_t srcPitch,
                                                 uint32_t* dst, int32_t dstPitch, int32_t x,
                                                 int32_t y, int32_t w, int32_t h,
                                                 const uint32_t* table) {
    convertRect(src, srcPitch, dst, dstPitch, x, y, w, h, table);
}

NUV_EXTERN_C void Nuv_X86_PixmapCopyRect8(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                          int32_t dstPitch, int32_t srcX, int32_t srcY,
                                          int32_t dstX, int32_t dstY, int32_t w, int32_t h) {
    if (isEmptyRect(w, h))
        return;
    const uint8_t* sRow = pixelAt(src, srcPitch, srcX, srcY);
    uint8_t* dRow = pixelAt(dst, dstPitch, dstX, dstY);
    const uintptr_t words = static_cast<uintptr_t>(w) / 4;
    const uintptr_t rest = static_cast<uintptr_t>(w) % 4;
    int32_t rows = h;
    do {
        // A string move with a zero count moves nothing, so narrow rows
        // need no test of their own.
        const uint8_t* s = sRow;
        uint8_t* d = dRow;
        uintptr_t count = words;
        asm volatile("rep movsl\n\t"
                     "mov %[rest], %[count]\n\t"
                     "rep movsb"
                     : "+S"(s), "+D"(d), [count] "+c"(count)
                     : [rest] "r"(rest)
                     : "memory");
        sRow += srcPitch;
        dRow += dstPitch;
    } while (--rows);
}

NUV_EXTERN_C void Nuv_X86_PixmapCopyRect8MaskSource(const uint8_t* src, int32_t srcPitch,
                                                    uint8_t* dst, int32_t dstPitch, int32_t srcX,
                                                    int32_t srcY, int32_t dstX, int32_t dstY,
                                                    int32_t w, int32_t h, int32_t maskValue) {
    if (isEmptyRect(w, h))
        return;
    const uint8_t* sEnd = pixelAt(src, srcPitch, srcX, srcY) + w;
    uint8_t* dEnd = pixelAt(dst, dstPitch, dstX, dstY) + w;
    int32_t rows = h;
    do {
        intptr_t i = -intptr_t{w};
        uintptr_t pixel;
        // The byte is compared zero-extended with the whole maskValue, so a
        // value outside 0-255 never matches.
        asm volatile(".p2align 4\n"
                     "1:\n\t"
                     "movzbl (%[s],%[i]), %k[pixel]\n\t"
                     "cmp %[mask], %k[pixel]\n\t"
                     "je 2f\n\t"
                     "movb %b[pixel], (%[d],%[i])\n"
                     "2:\n\t"
                     "add $1, %[i]\n\t"
                     "jnz 1b"
                     : [i] "+r"(i), [pixel] "=&q"(pixel)
                     : [s] "r"(sEnd), [d] "r"(dEnd), [mask] "rm"(maskValue)
                     : "memory", "cc");
        sEnd += srcPitch;
        dEnd += dstPitch;
    } while (--rows);
}

NUV_EXTERN_C void Nuv_X86_PixmapFillRect8(uint8_t* dst, int32_t dstPitch, int32_t x, int32_t y,
                                          int32_t w, int32_t h, int32_t value) {
    if (isEmptyRect(w, h))
        return;
    uint8_t* dRow = pixelAt(dst, dstPitch, x, y);
    const uint32_t fourBytes = static_cast<uint8_t>(value) * 0x01010101u;
    const uintptr_t words = static_cast<uintptr_t>(w) / 4;
    const uintptr_t rest = static_cast<uintptr_t>(w) % 4;
    int32_t rows = h;
    do {
        uint8_t* d = dRow;
        uintptr_t count = words;
        asm volatile("rep stosl\n\t"
                     "mov %[rest], %[count]\n\t"
                     "rep stosb"
                     : "+D"(d), [count] "+c"(count)
                     : "a"(fourBytes), [rest] "r"(rest)
                     : "memory");
        dRow += dstPitch;
    } while (--rows);
}

// The two MMX routines run as one block each, so that the MMX registers stay
// theirs from the spread of the value to the EMMS at the block's only exit.
// Three saturating packs of 16-bit words into bytes turn the value in the
// low word into eight copies of it (values above 255 give 255). The target
// attribute lets the asm name MMX registers in 32-bit builds for plain i386.
#define NUV_MMX_ROUTINE __attribute__((target("mmx")))

// clang-format off
#define NUV_MMX_SPREAD(VALUE, REG) \
    "movd " VALUE ", " REG "\n\t" \
    "packuswb " REG ", " REG "\n\t" \
    "packuswb " REG ", " REG "\n\t" \
    "packuswb " REG ", " REG "\n"

// The rows of an MMX routine, %[rows] of them, each %[width] bytes from
// offset 0: GROUP handles the eight bytes at offset %[i] while i is below
// %[groupBytes], BYTE the single byte at %[i] for the rest of the row, and
// NEXT_ROW advances the row pointers. SETUP runs once before the first row;
// an empty rectangle goes straight to the EMMS.
#define NUV_MMX_ROWS(SETUP, GROUP, BYTE, NEXT_ROW) \
    "cmpl $0, %[w]\n\t" \
    "jle 9f\n\t" \
    "cmpl $0, %[rows]\n\t" \
    "jle 9f\n\t" \
    SETUP \
    "1:\n\t" \
    "xor %k[i], %k[i]\n\t" \
    "cmp %[groupBytes], %[i]\n\t" \
    "jae 3f\n" \
    ".p2align 4\n" \
    "2:\n\t" \
    GROUP \
    "add $8, %[i]\n\t" \
    "cmp %[groupBytes], %[i]\n\t" \
    "jb 2b\n" \
    "3:\n\t" \
    "cmp %[width], %[i]\n\t" \
    "jae 5f\n" \
    ".p2align 4\n" \
    "4:\n\t" \
    BYTE \
    "add $1, %[i]\n\t" \
    "cmp %[width], %[i]\n\t" \
    "jb 4b\n" \
    "5:\n\t" \
    NEXT_ROW \
    "subl $1, %[rows]\n\t" \
    "jnz 1b\n" \
    "9:\n\t" \
    "emms"
// clang-format on

NUV_EXTERN_C NUV_MMX_ROUTINE void Nuv_MMX_PixmapFillRect8(uint8_t* dst, int32_t dstPitch, int32_t x,
                                                          int32_t y, int32_t w, int32_t h,
                                                          int32_t value) {
    uint8_t* d = pixelAt(dst, dstPitch, x, y);
    const intptr_t width = w;
    const intptr_t groupBytes = width & ~intptr_t{7};
    const intptr_t pitch = dstPitch;
    int32_t rows = h;
    intptr_t i;
    // Rows narrower than eight bytes never touch an MMX register.
    asm volatile(NUV_MMX_ROWS("cmpl $8, %[w]\n\t"
                              "jl 1f\n\t" NUV_MMX_SPREAD("%[value]", "%%mm0"),
                              "movq %%mm0, (%[d],%[i])\n\t", "movb %b[value], (%[d],%[i])\n\t",
                              "add %[pitch], %[d]\n\t")
                 : [d] "+r"(d), [rows] "+rm"(rows), [i] "=&r"(i)
                 : [w] "rm"(w), [width] "rm"(width), [groupBytes] "rm"(groupBytes),
                   [pitch] "rm"(pitch), [value] "q"(value)
                 : "mm0", "memory", "cc");
}

NUV_EXTERN_C NUV_MMX_ROUTINE void
Nuv_MMX_PixmapCopyRect8MaskSource(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                  int32_t dstPitch, int32_t srcX, int32_t srcY, int32_t dstX,
                                  int32_t dstY, int32_t w, int32_t h, int32_t maskValue) {
    const uint8_t* s = pixelAt(src, srcPitch, srcX, srcY);
    uint8_t* d = pixelAt(dst, dstPitch, dstX, dstY);
    const intptr_t width = w;
    const intptr_t groupBytes = width & ~intptr_t{7};
    const intptr_t sPitch = srcPitch;
    const intptr_t dPitch = dstPitch;
    int32_t rows = h;
    intptr_t i;
    uintptr_t pixel;
    // Per group of eight: equal = (source == mask bytes);
    // result = (destination AND equal) OR (source AND NOT equal).
    asm volatile(NUV_MMX_ROWS(NUV_MMX_SPREAD("%[mask]", "%%mm7"),
                              "movq (%[s],%[i]), %%mm0\n\t"
                              "movq (%[d],%[i]), %%mm1\n\t"
                              "movq %%mm0, %%mm2\n\t"
                              "pcmpeqb %%mm7, %%mm2\n\t"
                              "pand %%mm2, %%mm1\n\t"
                              "pandn %%mm0, %%mm2\n\t"
                              "por %%mm2, %%mm1\n\t"
                              "movq %%mm1, (%[d],%[i])\n\t",
                              "movzbl (%[s],%[i]), %k[pixel]\n\t"
                              "cmp %[mask], %k[pixel]\n\t"
                              "je 6f\n\t"
                              "movb %b[pixel], (%[d],%[i])\n"
                              "6:\n\t",
                              "add %[sPitch], %[s]\n\t"
                              "add %[dPitch], %[d]\n\t")
                 : [s] "+r"(s), [d] "+r"(d), [rows] "+rm"(rows), [i] "=&r"(i), [pixel] "=&q"(pixel)
                 : [w] "rm"(w), [width] "rm"(width), [groupBytes] "rm"(groupBytes),
                   [sPitch] "rm"(sPitch), [dPitch] "rm"(dPitch), [mask] "rm"(maskValue)
                 : "mm0", "mm1", "mm2", "mm7", "memory", "cc");
}
