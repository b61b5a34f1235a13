#pragma once
// The skin's colour scheme as shipped: the triple its reference pixel has, so recolouring to it
// changes no pixel. Tests that recolour the skin leave it this way for the next test.

inline constexpr int kShippedH = 192, kShippedS = 180, kShippedV = 241;

// Sets the shipped colours when made and again when it goes, whatever the test did between.
class TShippedSkinColours {
 public:
  TShippedSkinColours() { Apply(); }
  ~TShippedSkinColours() { Apply(); }
  TShippedSkinColours(const TShippedSkinColours&) = delete;
  TShippedSkinColours& operator=(const TShippedSkinColours&) = delete;

  // Recolours every skin part (and so every control registered with one) to the shipped scheme.
  static void Apply();
};
