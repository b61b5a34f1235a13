#pragma once
// A small XML document for the catalogue file: one root element, child
// elements to any depth, attributes only (element text is not kept).
//
// Reading goes through pugixml, but for the declaration, which names the
// encoding and is read strictly first (LtXmlDeclaration.h). Writing is our
// own, because the bytes of a saved catalogue are fixed: the declaration (as
// read, or the default one) and a line feed, then the whole element tree on
// one line and a final line feed, childless elements other than the root in
// short form, attributes in the order they were first written, and exactly
// five escapes.
//
// Text inside the program is UTF-8. On disk the catalogue is GB18030 (the
// legacy Chinese code page, which also holds every other character), unless
// its declaration names UTF-8, in which case it is read and written as UTF-8.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

// A file that is not well-formed XML. The message names the file and the
// line and column (both counted from 1, columns in characters).
LT_DECLARE_EXCEPTION(ELtXmlError, EReadError)

class TLtXmlDocument;
struct TLtXmlLoader;

class TLtXmlElement {
 public:
  explicit TLtXmlElement(std::string_view AName, TLtXmlElement* AParent = nullptr)
      : FName(AName), FParent(AParent) {}
  TLtXmlElement(const TLtXmlElement&) = delete;
  TLtXmlElement& operator=(const TLtXmlElement&) = delete;

  const std::string& Name() const { return FName; }
  void SetName(std::string_view Value) { FName = Value; }
  TLtXmlElement* Parent() const { return FParent; }

  // --- children ---------------------------------------------------------------
  int ElementCount() const { return static_cast<int>(FElements.size()); }
  // nullptr when Index is out of range.
  TLtXmlElement* Elements(int Index) const;
  // Appends a new child element and returns it.
  TLtXmlElement* NodeNew(std::string_view AName);
  // -1 when Element is not a child of this one.
  int IndexOf(const TLtXmlElement* Element) const;
  // Removes and frees the child at Index; out of range does nothing.
  void ElementDelete(int Index);
  // Swaps two children; ignored when either index is out of range.
  void ExchangeElements(int Index1, int Index2);
  void ClearElements() { FElements.clear(); }

  // --- attributes ---------------------------------------------------------------
  // Names are compared without regard to (ASCII) letter case everywhere.
  int AttributeCount() const { return static_cast<int>(FAttributes.size()); }
  // Empty for an index out of range.
  const std::string& AttributeName(int Index) const;
  const std::string& AttributeValue(int Index) const;
  bool HasAttribute(std::string_view AName) const;

  // The value, or Default when the attribute is missing or empty.
  std::string ReadAttributeString(std::string_view AName, std::string_view Default = {}) const;
  // The same without a copy: a view of the stored value (or of Default),
  // valid until the attribute is written or deleted.
  std::string_view ReadAttributeView(std::string_view AName, std::string_view Default = {}) const;
  // A plain decimal integer; anything else (missing, empty, blanks, letters,
  // out of range) gives Default.
  int ReadAttributeInteger(std::string_view AName, int Default = 0) const;
  // From the first character, ignoring case: T or Y is true, F or N false;
  // anything else (including missing or empty) gives Default.
  bool ReadAttributeBool(std::string_view AName, bool Default = false) const;

  // Writing an attribute that exists (any letter case) replaces its value in
  // place, keeping its position and the spelling it was first written with;
  // otherwise the attribute is appended.
  void WriteAttributeString(std::string_view AName, std::string_view Value);
  void WriteAttributeInteger(std::string_view AName, int Value);
  void WriteAttributeBool(std::string_view AName, bool Value);  // "True" / "False"
  // Appends an attribute without looking for one of the same name; for
  // readers that rebuild an element exactly as the file had it.
  void AppendAttribute(std::string_view AName, std::string_view Value) {
    FAttributes.emplace_back(AName, Value);
  }
  // Removes an attribute; false when there was none.
  bool AttributeDelete(std::string_view AName);

 private:
  friend class TLtXmlDocument;
  friend struct TLtXmlLoader;  // fills elements straight from the parsed file
  const std::pair<std::string, std::string>* FindAttribute(std::string_view AName) const;

  std::string FName;
  TLtXmlElement* FParent;
  std::vector<std::pair<std::string, std::string>> FAttributes;
  std::vector<std::unique_ptr<TLtXmlElement>> FElements;
};

class TLtXmlDocument : public TObject {
 public:
  // An empty document: the default declaration and an unnamed, empty root.
  TLtXmlDocument();
  ~TLtXmlDocument() override;

  // Replaces the whole content by the file's. Raises EFOpenError when the
  // file cannot be opened, EReadError when reading it fails and ELtXmlError
  // when it is not well-formed; on any error the document keeps its
  // previous content. The file is only read, never changed.
  void LoadFromFile(const std::string& FileName);
  // The same for bytes already in memory; SourceName goes into messages.
  void LoadFromBytes(std::string_view Bytes, const std::string& SourceName);

  // Replaces the file in one step: the text goes to a temporary file beside
  // it, which is flushed to disk and then renamed over the old one, so a
  // crash or a full disk never leaves a truncated file behind. Raises
  // EFCreateError or EWriteError (and leaves the old file as it was) when the
  // file cannot be written.
  void SaveToFile(const std::string& FileName) const;
  // The exact bytes SaveToFile writes.
  std::string SaveToBytes() const;

  TLtXmlElement* Root() const { return FRoot.get(); }
  // Back to the state of a new document.
  void Clear();

  // The declaration's attributes in file order (version, encoding, ...).
  const std::vector<std::pair<std::string, std::string>>& Declaration() const {
    return FDeclaration;
  }
  // True when the text on disk is UTF-8 (the declaration said so), false
  // for GB18030.
  bool Utf8() const { return FUtf8; }

 private:
  std::vector<std::pair<std::string, std::string>> FDeclaration;
  std::unique_ptr<TLtXmlElement> FRoot;
  bool FUtf8 = false;
};

// --- escaping (shared with tests and benchmarks) --------------------------------

// Replaces & < > ' " by their five entity references.
void LtXmlEscape(std::string& Out, std::string_view Value);
