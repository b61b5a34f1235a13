#pragma once
// A shared library opened while the program runs, for the libraries only some runs need. Sound
// is one: with what they pull in (sound servers, codecs, D-Bus), the audio libraries would map
// a few megabytes into every launcher at start-up, though most never make a sound.
class TSharedLibrary {
 public:
  // Opens the library by its soname; Loaded() says whether that worked. It stays loaded for the
  // rest of the run.
  explicit TSharedLibrary(const char* SoName);
  bool Loaded() const { return FHandle != nullptr; }
  // Finds a function and stores it in Function; false, with Function null, when it is missing.
  template <class F>
  bool Find(const char* Name, F& Function) const {
    Function = reinterpret_cast<F>(Symbol(Name));
    return Function != nullptr;
  }

 private:
  void* Symbol(const char* Name) const;
  void* FHandle = nullptr;
};
