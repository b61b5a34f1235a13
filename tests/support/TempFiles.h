/*
 * TTempDir makes a uniquely named directory with mkdtemp under the system temporary path, throwing
 * when that fails. It removes the directory and its contents on destruction, ignoring errors. The
 * two inline functions read or overwrite whole files in binary mode.
 */
#pragma once
// Small helpers for the catalogue and launcher tests: a private temporary
// directory that is removed afterwards, and whole-file reads and writes.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

class TTempDir {
 public:
  TTempDir() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "lt-catalogue-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is
    // passed.
    if (mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = Pattern;
  }
  ~TTempDir() {
    std::error_code Ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(FPath, Ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return FPath; }
  // Joins a file name onto the directory with a slash; the name is not checked.
  std::string operator/(std::string_view Name) const { return FPath + "/" + std::string(Name); }

 private:
  std::string FPath;
};

inline std::string ReadWholeFile(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& FileName, std::string_view Bytes) {
  // trunc discards any earlier contents, so the file holds exactly Bytes afterwards.
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}
