#pragma once
// The skin metrics document: how each skin image is sliced (title bar height,
// button widths, corner cuts, ...) and whether a part is stored as a PNG
// image or as a bitmap. The document is built in code once, by the global
// skin manager, and never changes afterwards; it is never read from or
// written to a file.
//
// Every reader passes a fallback of its own, used when the part or the key
// is missing or its text is not a number, so an unknown part name (a new
// control's, say) simply reads as "bitmap, default metrics". Nothing here
// raises.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TLtSkinAttribute {
  std::string Name;
  std::string Value;
};

// One element of the document: a name, attributes in document order and
// child elements in document order.
class TLtSkinElement {
 public:
  explicit TLtSkinElement(std::string name) : FName(std::move(name)) {}
  TLtSkinElement(const TLtSkinElement&) = delete;
  TLtSkinElement& operator=(const TLtSkinElement&) = delete;

  const std::string& Name() const { return FName; }

  // Appends a new attribute, or replaces the value of one with that name.
  void SetAttribute(std::string_view name, std::string value);
  // Looks the attribute up ignoring letter case; nullptr when there is none.
  const std::string* FindAttribute(std::string_view name) const;
  int AttributeCount() const { return static_cast<int>(FAttributes.size()); }
  const TLtSkinAttribute* Attribute(int index) const;  // nullptr out of range

  TLtSkinElement* AddChild(std::string name);
  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  const TLtSkinElement* Child(int index) const;  // nullptr out of range

 private:
  std::string FName;
  std::vector<TLtSkinAttribute> FAttributes;
  std::vector<std::unique_ptr<TLtSkinElement>> FChildren;
};

class TLtSkinConfig {
 public:
  TLtSkinConfig();
  TLtSkinConfig(const TLtSkinConfig&) = delete;
  TLtSkinConfig& operator=(const TLtSkinConfig&) = delete;

  // The encoding the document declares; kept so that the document reads the
  // same if it is ever written out.
  const std::string& Encoding() const { return FEncoding; }
  // The root element "LtSkinConfig".
  const TLtSkinElement& Root() const { return *FRoot; }

  // Depth-first search below the root (the root itself is never a match),
  // names compared ignoring case; nullptr when no element has that name.
  const TLtSkinElement* FindPartNode(std::string_view partName) const;

  // The integer value of part/key, or fallback when the part or the key is
  // missing or the value is not a whole number.
  int GetSkinValue(std::string_view partName, std::string_view key, int fallback) const;
  // True when the part's "PngRes" reads true ("T..." or "Y...", any case).
  bool IsPngPart(std::string_view partName) const;

  int GetTitleHeight() const;
  int GetBottomHeight() const;
  int GetRSplit() const;
  int GetCloseWidth() const;
  int GetMaxWidth() const;
  int GetMinWidth() const;

 private:
  std::string FEncoding;
  std::unique_ptr<TLtSkinElement> FRoot;
};
