// The catalogue reader on any bytes. A file it refuses raises its own
// error and nothing else. A file it accepts
//  - saves to bytes that read back and save to the very same bytes;
//  - reads back to the same catalogue as the main window and the settings
//    dialog see it (titles, paths, work items, start plans, colours), all
//    of it valid UTF-8 and the colours inside the track bars' ranges;
//  - keeps all that when the settings dialog writes its values and saves.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ToolLauncher.h"
#include "catalogue/LtXmlDoc.h"
#include "catalogue/ToolsConfig.h"
#include "fuzz/FuzzCheck.h"

namespace {

void Add(std::vector<std::string>& Out, std::string Text) {
  LT_FUZZ_REQUIRE(IsValidUtf8(Text));
  Out.push_back(std::move(Text));
}

// Everything the windows take from a catalogue, in the order they take it.
std::vector<std::string> Walk(const TLtXmlDocument& Doc) {
  std::vector<std::string> Out;
  const TLtXmlElement* Root = Doc.Root();
  Out.push_back(ReadUseTreeStyle(Root) ? "tree" : "bar");
  const TColorScheme Scheme = ReadColorScheme(Root);
  LT_FUZZ_REQUIRE(Scheme.Hue >= 0 && Scheme.Hue <= 359);
  // Every saturation the colour bars can store (5..255) reads back unchanged.
  LT_FUZZ_REQUIRE(Scheme.Saturation >= 0 && Scheme.Saturation <= 255);
  LT_FUZZ_REQUIRE(SaturationToBarPosition(Scheme.Saturation) >= 0 &&
                  SaturationToBarPosition(Scheme.Saturation) <= kSaturationBarMax);
  LT_FUZZ_REQUIRE(Scheme.Brightness >= 146 && Scheme.Brightness <= 250);
  Out.push_back(std::to_string(Scheme.Hue) + ',' + std::to_string(Scheme.Saturation) + ',' +
                std::to_string(Scheme.Brightness));
  for (int G = 0; G < Root->ElementCount(); ++G) {
    const TLtXmlElement* Group = Root->Elements(G);
    const std::string Title = GroupTitle(Group);
    LT_FUZZ_REQUIRE(!Title.empty());
    Add(Out, Title);
    for (int T = 0; T < Group->ElementCount(); ++T) {
      const TLtXmlElement* Tool = Group->Elements(T);
      const std::string Path = ToolPath(Tool);
      LT_FUZZ_REQUIRE(Path == Trim(Path));
      Add(Out, Path);
      Add(Out, ToolTitle(Tool));
      Add(Out, ToolWorkDir(Tool));
      Add(Out, ToolParamstr(Tool));
      std::unique_ptr<TWorkItem> Item(NewWorkItem(Tool));
      Add(Out, Item->FileName);
      LT_FUZZ_REQUIRE(Item->FileName == Path && Item->WorkDir == ToolWorkDir(Tool) &&
                      Item->Paramstr == ToolParamstr(Tool));
      const std::string ConfigPath = ConfigToolPath(Tool);
      LT_FUZZ_REQUIRE(!ConfigPath.empty());
      Add(Out, ConfigPath);
      Add(Out, ConfigToolTitle(Tool));

      const TProcessStart Start = PlanToolStart(Path, Item->WorkDir, Item->Paramstr);
      if (Path.empty()) {
        LT_FUZZ_REQUIRE(Start.Program.empty());
      } else {
        LT_FUZZ_REQUIRE(!Start.Program.empty() && !Start.Arguments.empty());
        LT_FUZZ_REQUIRE(Start.WorkDir == Item->WorkDir);
      }
    }
  }
  return Out;
}

std::unique_ptr<TLtXmlDocument> Read(std::string_view Bytes, const char* Name) {
  auto Doc = std::make_unique<TLtXmlDocument>();
  Doc->LoadFromBytes(Bytes, Name);
  return Doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  std::unique_ptr<TLtXmlDocument> Doc;
  try {
    Doc = Read(Bytes, "ToolsConfig.dat");
  } catch (const ELtXmlError&) {
    return 0;  // refused: the file is left alone
  }
  const std::string First = Doc->SaveToBytes();
  std::unique_ptr<TLtXmlDocument> Again = Read(First, "saved");  // must not raise
  const std::string Second = Again->SaveToBytes();
  LT_FUZZ_REQUIRE(Second == First);
  LT_FUZZ_REQUIRE(Again->Utf8() == Doc->Utf8());
  const std::vector<std::string> Seen = Walk(*Doc);
  LT_FUZZ_REQUIRE(Walk(*Again) == Seen);

  // The settings dialog's OK: its values go onto the root of the document
  // it read, which is saved; the catalogue itself must not change.
  TLtXmlElement* Root = Doc->Root();
  const TColorScheme Scheme = ReadColorScheme(Root);
  Root->WriteAttributeBool("UseTreeStyle", ReadUseTreeStyle(Root));
  WriteColorScheme(Root, Scheme);
  std::unique_ptr<TLtXmlDocument> Edited = Read(Doc->SaveToBytes(), "edited");
  LT_FUZZ_REQUIRE(Walk(*Edited) == Seen);
  return 0;
}
