#pragma once
// The XML declaration at the start of a catalogue file, read strictly:
//
//   <?xml version="1.x" [encoding="Name"] [standalone="yes|no"] ?>
//
// The attributes must come in that order, each at most once, with blanks
// between them; nothing else may stand in a declaration. A file whose
// declaration breaks these rules is not well-formed: reading it leniently
// would let a damaged declaration choose the encoding on one read and a
// different one after the next save.
//
// The declaration is read from the raw bytes, before anything is decoded,
// because it names the encoding of the rest. Every character a well-formed
// declaration may hold is ASCII, and reading stops at the first character
// that does not fit, so an error offset into the raw bytes is the same
// offset into the decoded text.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TLtXmlDeclaration {
  // Bytes the declaration takes at the start of the text; 0 when the text
  // does not start with one.
  size_t Length = 0;
  // Name and value of each attribute in file order. An empty encoding or
  // standalone value says nothing and is left out.
  std::vector<std::pair<std::string, std::string>> Attributes;
  // Empty when the declaration is well-formed (or absent); otherwise what
  // is wrong, and where (an offset into the text).
  std::string Error;
  size_t ErrorOffset = 0;

  // The encoding value; empty when none is named.
  std::string Encoding() const;
};

TLtXmlDeclaration ReadXmlDeclaration(std::string_view Text);
