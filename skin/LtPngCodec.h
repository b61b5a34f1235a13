#pragma once
// The image data of a PNG: the IDAT chunks' rows inflated, unfiltered and put into the header
// chunk's pixel store (plain or Adam7-interlaced), and the store written back filtered and
// deflated. The chunk objects read and write everything around it.
#include <cstdint>

class TStream;
class TLtPngImage;
class TLtPngLayerIHDR;

// The format limits chunk lengths to 2^31 - 1.
inline constexpr uint32_t kLtPngMaxChunkLength = 0x7FFFFFFFu;

// Numbers as the format stores them: big-endian.
inline uint32_t LtPngReadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void LtPngWriteBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// Reads the image data into Header's store. Stream stands at the data of an IDAT chunk of Size
// bytes; the data runs on through the IDAT chunks that follow it, each CRC checked. False on any
// error, when the data ends before the image does, or when it is not followed by its last CRC.
bool LtPngReadImageData(TStream& Stream, uint32_t Size, TLtPngLayerIHDR& Header,
                        const TLtPngImage& Image);
// Writes Header's store as IDAT chunks with the image's compression level, filters, chunk size
// and interlacing (16-bit samples are written with 8 bits).
bool LtPngWriteImageData(TStream& Stream, TLtPngLayerIHDR& Header, const TLtPngImage& Image);
