#include "search/SearchMatcher.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "platform/base/SysUtils.h"
#include "search/SearchText.h"

namespace {

const int ScoreMatch = 16;
const int ScoreGapStart = -3;
const int ScoreGapExtension = -1;
const int BonusBoundary = ScoreMatch / 2;                           // 8
const int BonusBoundaryWhite = BonusBoundary + 2;                   // 10
const int BonusBoundaryDelimiter = BonusBoundary + 1;               // 9
const int BonusCamel123 = BonusBoundary + ScoreGapExtension;        // 7
const int BonusConsecutive = -(ScoreGapStart + ScoreGapExtension);  // 4
const int FirstCharMultiplier = 2;
// A syllable typed past its initial but not to its end.
const int PartialSyllablePenalty = ScoreGapStart;

bool IsWordClass(TLtCharClass C) {
  return C >= ccLower;
}

int BonusFor(TLtCharClass Prev, TLtCharClass Class) {
  if (IsWordClass(Class)) {
    if (Prev == ccWhite) return BonusBoundaryWhite;
    if (Prev == ccDelimiter) return BonusBoundaryDelimiter;
    // Each Han character is a word of its own, and so is what follows one.
    if (Prev == ccNonWord || Class == ccHan || Prev == ccHan) return BonusBoundary;
  }
  if ((Prev == ccLower && Class == ccUpper) || (Prev != ccDigit && Class == ccDigit))
    return BonusCamel123;
  if (Class == ccNonWord || Class == ccDelimiter) return BonusBoundary;
  if (Class == ccWhite) return BonusBoundaryWhite;
  return 0;
}

// Runs may begin only at characters this strong in the word-starts tier.
bool IsWordStart(int Bonus) {
  return Bonus >= BonusCamel123;
}

int LetterBit(char32_t Ch) {
  if (Ch >= U'a' && Ch <= U'z') return static_cast<int>(Ch - U'a');
  if (Ch >= U'0' && Ch <= U'9') return 26 + static_cast<int>(Ch - U'0');
  return -1;
}

// The score of one text character matched by Length query characters.
int ChunkScore(int Length, int Bonus, bool FirstOfQuery, bool Complete) {
  int Score = ScoreMatch * Length + Bonus * (FirstOfQuery ? FirstCharMultiplier : 1);
  Score += (Length - 1) * std::max(Bonus, BonusConsecutive);
  return Complete ? Score : Score + PartialSyllablePenalty;
}

}  // namespace

void TLtMatchText::Assign(std::string_view Text, size_t ByteBase, size_t MaxChars) {
  Chars.clear();
  Letters = 0;
  TLtCharClass Prev = ccWhite;
  for (size_t Pos = 0; Pos < Text.size() && Chars.size() < MaxChars;) {
    TChar C;
    C.Byte = static_cast<uint32_t>(ByteBase + Pos);
    C.Ch = NarrowChar(Utf8Next(Text, Pos));
    C.Folded = FoldCase(C.Ch);
    TLtCharClass Class = SearchCharClass(C.Ch);
    C.Bonus = static_cast<int8_t>(BonusFor(Prev, Class));
    Prev = Class;
    if (int Bit = LetterBit(C.Folded); Bit >= 0) Letters |= uint64_t(1) << Bit;
    for (TLtPinyinSyllable S : PinyinReadings(C.Ch))
      for (char Letter : PinyinSyllableText(S)) Letters |= uint64_t(1) << LetterBit(Letter);
    Chars.push_back(C);
  }
}

TLtMatcher::TLtMatcher(std::u32string_view Chars) : Query(Chars) {
  MatchCase = std::any_of(Query.begin(), Query.end(), IsCapital);
  Plain = Query.size() > MaxChars;
  if (Plain) return;
  Goal = uint64_t(1) << Query.size();
  for (size_t I = 0; I < Query.size(); ++I) {
    char32_t Ch = MatchCase ? Query[I] : FoldCase(Query[I]);
    if (Ch < 128) AsciiMask[Ch] |= uint64_t(1) << I;
    char32_t Lower = FoldCase(Query[I]);
    if (Lower >= U'a' && Lower <= U'z') PinyinLetterMask[Lower - U'a'] |= uint64_t(1) << I;
    if (int Bit = LetterBit(Lower); Bit >= 0) NeededLetters |= uint64_t(1) << Bit;
  }
  // Pinyin is matched without regard to case: a Han character has none.
  size_t Count = PinyinSyllableCount();
  SyllableMask.assign(Count * MaxSyllable, 0);
  SyllableLength.assign(Count, 0);
  SyllableComplete.assign(Count, 0);
  for (size_t S = 0; S < Count; ++S) {
    std::string_view Text = PinyinSyllableText(static_cast<TLtPinyinSyllable>(S));
    int Length = static_cast<int>(std::min<size_t>(Text.size(), MaxSyllable));
    SyllableLength[S] = static_cast<uint8_t>(Length);
    bool TwoLetterInitial =
        Text.size() > 2 && Text[1] == 'h' && (Text[0] == 'z' || Text[0] == 'c' || Text[0] == 's');
    SyllableComplete[S] =
        static_cast<uint8_t>(1 | (1 << (Length - 1)) | (TwoLetterInitial ? 2 : 0));
    uint64_t Mask = ~uint64_t(0);
    for (int K = 0; K < Length && Mask; ++K) {
      Mask &= PinyinLetterMask[Text[K] - 'a'] >> K;
      SyllableMask[S * MaxSyllable + K] = Mask;
    }
  }
}

uint64_t TLtMatcher::CharMask(char32_t Ch) const {
  if (Ch < 128) return AsciiMask[Ch];
  uint64_t Mask = 0;
  for (size_t I = 0; I < Query.size(); ++I)
    if (Query[I] == Ch) Mask |= uint64_t(1) << I;
  return Mask;
}

// Calls Visit(StartBits, Length, Complete) for every way the character can consume query
// characters starting at a position in Starts: itself, or a syllable of its pinyin.
template <typename F>
void TLtMatcher::ForEachChunk(const TLtMatchText::TChar& C, uint64_t Starts, F&& Visit) const {
  if (uint64_t Bits = CharMask(MatchCase ? C.Ch : C.Folded) & Starts) Visit(Bits, 1, true);
  for (TLtPinyinSyllable S : PinyinReadings(C.Ch)) {
    const uint64_t* Masks = &SyllableMask[size_t(S) * MaxSyllable];
    for (int K = 1; K <= SyllableLength[S]; ++K) {
      uint64_t Bits = Masks[K - 1] & Starts;
      if (Masks[K - 1] == 0) break;  // longer spellings need these letters too
      if (Bits) Visit(Bits, K, (SyllableComplete[S] >> (K - 1)) & 1);
    }
  }
}

// Whether the query is a subsequence of the text at all: a quick pass with the query
// positions reached as bits, before any scoring.
bool TLtMatcher::Reachable(const TLtMatchText& Text) const {
  if (NeededLetters & ~Text.Letters) return false;
  uint64_t Reached = 1;
  for (const TLtMatchText::TChar& C : Text.Chars) {
    uint64_t Next = Reached;
    ForEachChunk(C, Reached, [&](uint64_t Bits, int Length, bool) { Next |= Bits << Length; });
    Reached = Next;
    if (Reached & Goal) return true;
  }
  return false;
}

bool TLtMatcher::Match(const TLtMatchText& Text, TLtTextMatch& Result,
                       std::vector<uint32_t>* Positions) {
  if (Plain) return PlainMatch(Text, Result, Positions);
  if (Query.empty() || !Reachable(Text)) return false;
  for (TMode Mode : {mExact, mPrefix, mWordStarts, mFuzzy})
    if (Align(Text, Mode, Result, Positions)) return true;
  return false;  // not reached: the fuzzy alignment exists once Reachable holds
}

// The best-scoring alignment of the query with the text under the mode's rule, by dynamic
// programming over (query characters consumed, text character matched last). Only the states
// actually reached are visited, tracked as bits per text character.
bool TLtMatcher::Align(const TLtMatchText& Text, TMode Mode, TLtTextMatch& Result,
                       std::vector<uint32_t>* Positions) {
  const size_t M = Query.size();
  const size_t N = Text.Chars.size();
  const size_t Stride = M + 1;
  const bool Contiguous = Mode == mExact || Mode == mPrefix;
  // Every text character consumes at least one query character.
  if (Mode == mExact && N > M) return false;
  if (Cells.size() < N * Stride) Cells.resize(N * Stride);
  if (ColumnBits.size() < N) ColumnBits.resize(N);
  size_t Columns = 0;  // the columns visited: a contiguous match stops where its run breaks
  // Gap states: the query consumed up to i, the last match two or more characters back.
  int GapScore[MaxChars + 1];
  int16_t GapFrom[MaxChars + 1];
  uint64_t GapBits = 0;

  for (size_t J = 0; J < N; ++J) {
    const TLtMatchText::TChar& C = Text.Chars[J];
    ColumnBits[J] = 0;
    Columns = J + 1;
    if (!Contiguous && J >= 2) {
      for (uint64_t Bits = GapBits; Bits; Bits &= Bits - 1)
        GapScore[std::countr_zero(Bits)] += ScoreGapExtension;
      for (uint64_t Bits = ColumnBits[J - 2]; Bits; Bits &= Bits - 1) {
        int I = std::countr_zero(Bits);
        int Opened = Cells[(J - 2) * Stride + I].Score + ScoreGapStart;
        if (!(GapBits >> I & 1) || Opened > GapScore[I]) {
          GapScore[I] = Opened;
          GapFrom[I] = static_cast<int16_t>(J - 2);
        }
      }
      GapBits |= ColumnBits[J - 2];
    }
    const uint64_t Run = J > 0 ? ColumnBits[J - 1] : 0;
    const bool MayStart = Contiguous ? J == 0 : (Mode == mFuzzy || IsWordStart(C.Bonus));
    const uint64_t Starts = Run | (MayStart ? (1 | GapBits) : 0);
    if (Starts == 0) {
      if (Contiguous) break;
      continue;
    }
    uint64_t& Column = ColumnBits[J];
    TCell* Out = &Cells[J * Stride];
    auto Offer = [&](size_t To, int Score, int RunBonus, int Prev, int Length) {
      if (!(Column >> To & 1) || Score > Out[To].Score) {
        Out[To] = {Score, static_cast<int8_t>(RunBonus), static_cast<int16_t>(Prev),
                   static_cast<uint8_t>(Length)};
        Column |= uint64_t(1) << To;
      }
    };
    ForEachChunk(C, Starts, [&](uint64_t Bits, int Length, bool Complete) {
      if (Mode == mExact && !Complete) return;
      for (; Bits; Bits &= Bits - 1) {
        const size_t I = static_cast<size_t>(std::countr_zero(Bits));
        const size_t To = I + static_cast<size_t>(Length);
        if (To > M) continue;
        if (Run >> I & 1) {  // continues the run that ended on the previous character
          const TCell& From = Cells[(J - 1) * Stride + I];
          int Bonus = C.Bonus, RunBonus = From.RunBonus;
          if (Bonus >= BonusBoundary && Bonus > RunBonus)
            RunBonus = Bonus;  // a stronger word start begins a new run
          else
            Bonus = std::max({Bonus, static_cast<int>(RunBonus), BonusConsecutive});
          Offer(To, From.Score + ChunkScore(Length, Bonus, false, Complete), RunBonus,
                static_cast<int>(J - 1), Length);
        }
        if (!MayStart) continue;
        if (I == 0)
          Offer(To, ChunkScore(Length, C.Bonus, true, Complete), C.Bonus, -1, Length);
        else if (GapBits >> I & 1)
          Offer(To, GapScore[I] + ChunkScore(Length, C.Bonus, false, Complete), C.Bonus, GapFrom[I],
                Length);
      }
    });
  }

  // The best end: for an exact match the last character, else any.
  int Best = -1;
  if (Mode == mExact && Columns < N) return false;
  for (size_t J = Mode == mExact ? N - 1 : 0; J < Columns; ++J)
    if ((ColumnBits[J] >> M & 1) &&
        (Best < 0 || Cells[J * Stride + M].Score > Cells[size_t(Best) * Stride + M].Score))
      Best = static_cast<int>(J);
  if (Best < 0) return false;
  Result.Tier = Mode;
  Result.Score = Cells[size_t(Best) * Stride + M].Score;
  if (Positions) Positions->clear();
  size_t I = M;
  for (int J = Best; J >= 0;) {
    const TCell& Cell = Cells[size_t(J) * Stride + I];
    if (Positions) Positions->push_back(static_cast<uint32_t>(J));
    Result.FirstChar = static_cast<size_t>(J);
    I -= Cell.Length;
    J = Cell.Prev;
  }
  if (Positions) std::reverse(Positions->begin(), Positions->end());
  return true;
}

bool TLtMatcher::PlainMatch(const TLtMatchText& Text, TLtTextMatch& Result,
                            std::vector<uint32_t>* Positions) const {
  if (Query.size() > Text.Chars.size()) return false;
  for (size_t I = 0; I < Query.size(); ++I) {
    const TLtMatchText::TChar& C = Text.Chars[I];
    if ((MatchCase ? C.Ch : C.Folded) != (MatchCase ? Query[I] : FoldCase(Query[I]))) return false;
  }
  Result.Tier = Query.size() == Text.Chars.size() ? mExact : mPrefix;
  Result.Score = static_cast<int>(Query.size()) * ScoreMatch;
  Result.FirstChar = 0;
  if (Positions) {
    Positions->clear();
    for (size_t I = 0; I < Query.size(); ++I) Positions->push_back(static_cast<uint32_t>(I));
  }
  return true;
}
