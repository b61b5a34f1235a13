#pragma once
// The generated pinyin table (PinyinTable.cpp, written by tools/pinyintable.cpp); Pinyin.h is
// the way to read it.
#include <cstddef>
#include <cstdint>

namespace LtPinyinTable {
const size_t IndexSize = 0x9FFF - 0x4E00 + 1;
const uint16_t NoReading = 0x7FFF;
extern const size_t SyllableCount;
extern const char SyllableText[];
extern const uint16_t SyllableStart[];
extern const uint16_t Index[IndexSize];
extern const uint16_t Pool[];
}  // namespace LtPinyinTable
