// Turns the Unicode Han database's readings (Unihan_Readings.txt, plain or .bz2 as Debian's
// unicode-data ships it) into the compact pinyin table the search library compiles in:
//
//   pinyintable /usr/share/unicode/Unihan_Readings.txt.bz2 > search/PinyinTable.cpp
//
// Every reading of kMandarin, kTGHZ2013, kXHC1983 and kHanyuPinyin is kept, tones dropped,
// "ü" written "v", kMandarin's first (it is the most common), each syllable once per character.
#include <bzlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/SysUtils.h"

namespace {

const char32_t First = 0x4E00;
const char32_t Last = 0x9FFF;
const unsigned NoReading = 0x7FFF;

// The fields in the order their readings are listed.
const char* const Fields[] = {"kMandarin", "kTGHZ2013", "kXHC1983", "kHanyuPinyin"};

bool ReadAll(const char* FileName, std::string& Text) {
  FILE* File = std::fopen(FileName, "rb");
  if (!File) return false;
  std::string Raw;
  char Buffer[65536];
  for (size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, File)) > 0;) Raw.append(Buffer, Got);
  bool Ok = !std::ferror(File);
  std::fclose(File);
  if (!Ok) return false;
  if (Raw.compare(0, 3, "BZh") != 0) {
    Text = std::move(Raw);
    return true;
  }
  bz_stream Stream{};
  if (BZ2_bzDecompressInit(&Stream, 0, 0) != BZ_OK) return false;
  Stream.next_in = Raw.data();
  Stream.avail_in = static_cast<unsigned>(Raw.size());
  int Status = BZ_OK;
  while (Status == BZ_OK) {
    Stream.next_out = Buffer;
    Stream.avail_out = sizeof Buffer;
    Status = BZ2_bzDecompress(&Stream);
    Text.append(Buffer, sizeof Buffer - Stream.avail_out);
    if (Status == BZ_OK && Stream.avail_in == 0 && Stream.avail_out != 0) break;  // truncated
  }
  BZ2_bzDecompressEnd(&Stream);
  return Status == BZ_STREAM_END;
}

// The toneless letter a tone-marked one stands for, 0 for a combining tone mark (dropped), or
// -1 for a character a reading should not hold.
int PlainLetter(char32_t Ch) {
  if ((Ch >= 'a' && Ch <= 'z')) return static_cast<int>(Ch);
  switch (Ch) {
    case U'ā':
    case U'á':
    case U'ǎ':
    case U'à':
      return 'a';
    case U'ē':
    case U'é':
    case U'ě':
    case U'è':
    case U'ê':
    case U'ế':
    case U'ề':
      return 'e';
    case U'ī':
    case U'í':
    case U'ǐ':
    case U'ì':
      return 'i';
    case U'ō':
    case U'ó':
    case U'ǒ':
    case U'ò':
      return 'o';
    case U'ū':
    case U'ú':
    case U'ǔ':
    case U'ù':
      return 'u';
    case U'ü':
    case U'ǖ':
    case U'ǘ':
    case U'ǚ':
    case U'ǜ':
      return 'v';
    case U'ń':
    case U'ň':
    case U'ǹ':
      return 'n';
    case U'ḿ':
      return 'm';
    case 0x0300:
    case 0x0301:
    case 0x0304:
    case 0x030C:
      return 0;
    default:
      return -1;
  }
}

bool Toneless(std::string_view Reading, std::string& Out) {
  Out.clear();
  for (size_t Pos = 0; Pos < Reading.size();) {
    int Letter = PlainLetter(Utf8Next(Reading, Pos));
    if (Letter < 0) return false;
    if (Letter > 0) Out.push_back(static_cast<char>(Letter));
  }
  return !Out.empty();
}

std::vector<std::string_view> Split(std::string_view Text, char Separator) {
  std::vector<std::string_view> Parts;
  for (size_t Start = 0; Start <= Text.size();) {
    size_t End = Text.find(Separator, Start);
    if (End == std::string_view::npos) End = Text.size();
    if (End > Start) Parts.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Parts;
}

// The readings of one field's value: kMandarin lists them, the dictionary fields give
// "location:reading,reading" entries.
std::vector<std::string_view> FieldReadings(std::string_view Field, std::string_view Value) {
  std::vector<std::string_view> Readings;
  for (std::string_view Entry : Split(Value, ' ')) {
    if (Field != "kMandarin") {
      size_t Colon = Entry.find(':');
      if (Colon == std::string_view::npos) continue;
      Entry.remove_prefix(Colon + 1);
    }
    for (std::string_view Reading : Split(Entry, ',')) Readings.push_back(Reading);
  }
  return Readings;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pinyintable Unihan_Readings.txt[.bz2] > search/PinyinTable.cpp\n");
    return 2;
  }
  std::string Text;
  if (!ReadAll(argv[1], Text)) {
    std::fprintf(stderr, "pinyintable: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string Version = "unknown";
  // Per character, per field, the toneless readings in the file's order.
  std::map<char32_t, std::vector<std::vector<std::string>>> Readings;
  std::string Plain;
  int LineNo = 0;
  for (std::string_view Line : Split(Text, '\n')) {
    ++LineNo;
    if (Line.starts_with("# Unicode version: ")) Version = std::string(Line.substr(19));
    if (Line.empty() || Line[0] == '#') continue;
    std::vector<std::string_view> Columns = Split(Line, '\t');
    if (Columns.size() != 3 || !Columns[0].starts_with("U+")) continue;
    int FieldIndex = -1;
    for (int F = 0; F < 4; ++F)
      if (Columns[1] == Fields[F]) FieldIndex = F;
    if (FieldIndex < 0) continue;
    char32_t Ch =
        static_cast<char32_t>(std::strtoul(std::string(Columns[0].substr(2)).c_str(), nullptr, 16));
    if (Ch < First || Ch > Last) continue;
    auto& PerField = Readings[Ch];
    PerField.resize(4);
    for (std::string_view Reading : FieldReadings(Columns[1], Columns[2])) {
      if (Reading.back() == '*') Reading.remove_suffix(1);  // a reading the dictionary marks
      if (!Toneless(Reading, Plain)) {
        std::fprintf(stderr, "pinyintable: line %d: unexpected reading \"%.*s\"\n", LineNo,
                     static_cast<int>(Reading.size()), Reading.data());
        return 1;
      }
      PerField[FieldIndex].push_back(Plain);
    }
  }

  std::set<std::string> SyllableSet;
  for (auto& [Ch, PerField] : Readings)
    for (auto& List : PerField) SyllableSet.insert(List.begin(), List.end());
  std::vector<std::string> Syllables(SyllableSet.begin(), SyllableSet.end());
  std::map<std::string, unsigned> SyllableIds;
  for (unsigned I = 0; I < Syllables.size(); ++I) SyllableIds[Syllables[I]] = I;

  std::vector<unsigned> Index(Last - First + 1, NoReading);
  std::vector<unsigned> Pool;
  std::map<std::vector<unsigned>, unsigned> PoolOffsets;  // identical lists are stored once
  for (auto& [Ch, PerField] : Readings) {
    std::vector<unsigned> Ids;
    for (auto& List : PerField)
      for (const std::string& Syllable : List) {
        unsigned Id = SyllableIds[Syllable];
        if (std::find(Ids.begin(), Ids.end(), Id) == Ids.end()) Ids.push_back(Id);
      }
    if (Ids.empty()) continue;
    if (Ids.size() == 1) {
      Index[Ch - First] = Ids[0];
      continue;
    }
    auto Found = PoolOffsets.find(Ids);
    if (Found == PoolOffsets.end()) {
      Found = PoolOffsets.emplace(Ids, static_cast<unsigned>(Pool.size())).first;
      Pool.push_back(static_cast<unsigned>(Ids.size()));
      Pool.insert(Pool.end(), Ids.begin(), Ids.end());
    }
    Index[Ch - First] = 0x8000 | Found->second;
  }
  if (Syllables.size() >= NoReading || Pool.size() >= 0x8000) {
    std::fprintf(stderr, "pinyintable: the table outgrew its 16-bit encoding\n");
    return 1;
  }

  std::string Out;
  Out += "// The pinyin readings of U+4E00..U+9FFF from the Unicode Han database (Unicode " +
         Version +
         ").\n// Generated, do not edit; regenerate with\n"
         "//   build/tools/pinyintable /usr/share/unicode/Unihan_Readings.txt.bz2 > "
         "search/PinyinTable.cpp\n"
         "// Unicode data: copyright Unicode, Inc., see data/unicode-license.txt.\n"
         "// clang-format off\n"
         "#include \"search/PinyinTable.h\"\n\nnamespace LtPinyinTable {\n\n";
  Out += "const size_t SyllableCount = " + std::to_string(Syllables.size()) + ";\n\n";
  Out += "// The syllables, sorted, each ended by a NUL.\nconst char SyllableText[] =";
  std::vector<unsigned> Offsets;
  unsigned Offset = 0;
  std::string Row;
  for (const std::string& Syllable : Syllables) {
    Offsets.push_back(Offset);
    Offset += static_cast<unsigned>(Syllable.size()) + 1;
    std::string Piece = Syllable + "\\0";
    if (Row.size() + Piece.size() > 90) {
      Out += "\n    \"" + Row + "\"";
      Row.clear();
    }
    Row += Piece;
  }
  Out += "\n    \"" + Row + "\";\n\n";
  Offsets.push_back(Offset);
  auto Numbers = [&Out](const char* Declaration, const std::vector<unsigned>& Values) {
    Out += Declaration;
    Out += " = {";
    for (size_t I = 0; I < Values.size(); ++I) {
      Out += I % 16 == 0 ? "\n    " : " ";
      Out += std::to_string(Values[I]) + ",";
    }
    Out += "\n};\n\n";
  };
  Numbers(
      "// Where each syllable starts in SyllableText, and one past the last.\n"
      "const uint16_t SyllableStart[]",
      Offsets);
  Numbers(
      "// Per character from U+4E00: below 0x7FFF its one syllable's index, 0x7FFF no reading,\n"
      "// 0x8000 | n a list at Pool[n] (its length, then the syllables' indices).\n"
      "const uint16_t Index[IndexSize]",
      Index);
  Numbers("const uint16_t Pool[]", Pool);
  Out += "}  // namespace LtPinyinTable\n";
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
