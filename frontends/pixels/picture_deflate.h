// The zlib stream of a picture's rows as a PNG holds them (each row its filter byte, then its
// bytes), made with matches chosen for text-mode pictures: besides a hash chain of earlier
// places, each position tries the same place one and two pixel rows up, one and two text rows of
// 16 lines up, and the bytes 1, 2, 4 and 8 back (runs of one colour, of one cell). On the shared
// corpus that gives fewer bytes than libdeflate's level 7 in fewer instructions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// `rows` is every row of the picture, `stride` bytes each (the filter byte among them);
// `adler32` their Adler-32 checksum, which ends the stream.
std::string deflate_picture_rows(std::span<const std::uint8_t> rows, std::size_t stride, std::uint32_t adler32);
