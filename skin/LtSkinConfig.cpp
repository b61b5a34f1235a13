/*
 * Builds the fixed tree of skin metrics in the constructor and answers lookups on it. Each element
 * owns its attributes in a vector and its children through unique_ptr. Part lookups search the
 * tree depth-first, and the readers turn attribute text into an integer or a PNG flag, falling
 * back to the caller's value.
 */
#include "skin/LtSkinConfig.h"

#include <initializer_list>
#include <utility>

#include "platform/base/SysUtils.h"

// --- TLtSkinElement ------------------------------------------------------------

void TLtSkinElement::SetAttribute(std::string_view name, std::string value) {
  // Names match ignoring case, so setting "titleheight" replaces the value of "TitleHeight" and
  // keeps the stored name's spelling.
  for (TLtSkinAttribute& a : FAttributes) {
    if (SameText(a.Name, name)) {
      a.Value = std::move(value);
      return;
    }
  }
  // Appending at the end keeps attributes in the order they were first set.
  FAttributes.push_back({std::string(name), std::move(value)});
}

// The pointer refers into FAttributes, so a later SetAttribute that appends may reallocate the
// vector and leave it dangling.
const std::string* TLtSkinElement::FindAttribute(std::string_view name) const {
  for (const TLtSkinAttribute& a : FAttributes)
    if (SameText(a.Name, name)) return &a.Value;
  return nullptr;
}

const TLtSkinAttribute* TLtSkinElement::Attribute(int index) const {
  // Negative or too-large indexes give nullptr instead of touching the vector.
  if (index < 0 || index >= AttributeCount()) return nullptr;
  return &FAttributes[static_cast<size_t>(index)];
}

TLtSkinElement* TLtSkinElement::AddChild(std::string name) {
  // The vector holds unique_ptrs, so the returned element stays at the same address when later
  // children make the vector grow.
  FChildren.push_back(std::make_unique<TLtSkinElement>(std::move(name)));
  return FChildren.back().get();
}

const TLtSkinElement* TLtSkinElement::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return FChildren[static_cast<size_t>(index)].get();
}

// --- TLtSkinConfig -------------------------------------------------------------

namespace {

using TAttrList = std::initializer_list<std::pair<const char*, const char*>>;

// Each pair goes through SetAttribute, so a key listed twice keeps its last value.
void AddPart(TLtSkinElement* parent, const char* name, TAttrList attributes) {
  TLtSkinElement* part = parent->AddChild(name);
  for (const auto& [key, value] : attributes) part->SetAttribute(key, value);
}

// Searches depth-first in pre-order: a child is tested before its own children and before its
// later siblings. The node passed in is never tested, and the first match wins.
const TLtSkinElement* FindBelow(const TLtSkinElement& node, std::string_view name) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TLtSkinElement* child = node.Child(i);
    if (SameText(child->Name(), name)) return child;
    if (const TLtSkinElement* found = FindBelow(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

TLtSkinConfig::TLtSkinConfig()
    : FEncoding("gbk"), FRoot(std::make_unique<TLtSkinElement>("LtSkinConfig")) {
  // AuthorInfo comes before SkinConfigInfo, so an element of a part's name placed under it would
  // be found first.
  TLtSkinElement* author = FRoot->AddChild("AuthorInfo");
  author->SetAttribute("Name", "Lantu Toolbox");
  author->SetAttribute("Date", "2026-12-13");
  author->SetAttribute("Email", "skin@lantu.invalid");
  author->SetAttribute("QQ", "0");

  // Every attribute is written, zeros and "False" included: readers pass
  // fallbacks of their own, and a missing attribute would silently switch
  // them to those (the menu's "CheckRectL" fallback differs from 14).
  TLtSkinElement* info = FRoot->AddChild("SkinConfigInfo");
  // "PngRes" is False here, so IsPngPart reports this part as a bitmap.
  AddPart(info, "SkinForm",
          {{"PngRes", "False"},
           {"TitleHeight", "31"},
           {"BottomHeight", "7"},
           {"RSplit", "6"},
           {"CloseWidth", "42"},
           {"MaxWidth", "26"},
           {"MinWidth", "25"},
           {"SysBtnH", "18"},
           {"TitleLeftR", "8"},
           {"ClipRgnW", "3"},
           {"BtnSplit", "0"}});
  AddPart(info, "SystemButton", {{"PngRes", "True"}});
  AddPart(info, "Button", {{"PngRes", "False"}, {"LeftRSplit", "6"}});
  AddPart(info, "Menu",
          {{"PngRes", "True"},
           {"HasClipRgn", "True"},
           {"ClipRgnW", "3"},
           {"IconW", "29"},
           {"TopBottomH", "3"},
           {"CheckRectL", "14"},
           {"CheckRectT", "18"},
           {"SplitL", "5"}});
  // These eight parts get only "PngRes", so their metrics always come from the readers' fallbacks.
  for (const char* png : {"trackbarDrag", "ToolBtn", "ScrollBar", "CheckRadiobtn", "OutLookbar",
                          "Edit", "Combobox", "TabControl"})
    AddPart(info, png, {{"PngRes", "True"}});
}

const TLtSkinElement* TLtSkinConfig::FindPartNode(std::string_view partName) const {
  return FindBelow(*FRoot, partName);
}

int TLtSkinConfig::GetSkinValue(std::string_view partName, std::string_view key,
                                int fallback) const {
  const TLtSkinElement* part = FindPartNode(partName);
  if (!part) return fallback;
  const std::string* text = part->FindAttribute(key);
  if (!text) return fallback;
  // StrToIntDef handles text that is not a number: GetSkinValue("SkinForm", "TitleHeight", 0)
  // returns 31, but a value "abc" would return the fallback 0.
  return StrToIntDef(*text, fallback);
}

bool TLtSkinConfig::IsPngPart(std::string_view partName) const {
  const TLtSkinElement* part = FindPartNode(partName);
  if (!part) return false;
  const std::string* text = part->FindAttribute("PngRes");
  if (!text || text->empty()) return false;
  const char first = (*text)[0];
  // Only the first character counts: "True" and "yes" read as true, "False" reads as false.
  return first == 'T' || first == 't' || first == 'Y' || first == 'y';
}

// Each fallback equals the value the constructor writes, so these getters return the same number
// even if the lookup fails.
int TLtSkinConfig::GetTitleHeight() const {
  return GetSkinValue("SkinForm", "TitleHeight", 31);
}
int TLtSkinConfig::GetBottomHeight() const {
  return GetSkinValue("SkinForm", "BottomHeight", 7);
}
int TLtSkinConfig::GetRSplit() const {
  return GetSkinValue("SkinForm", "RSplit", 6);
}
int TLtSkinConfig::GetCloseWidth() const {
  return GetSkinValue("SkinForm", "CloseWidth", 42);
}
int TLtSkinConfig::GetMaxWidth() const {
  return GetSkinValue("SkinForm", "MaxWidth", 26);
}
int TLtSkinConfig::GetMinWidth() const {
  return GetSkinValue("SkinForm", "MinWidth", 25);
}
