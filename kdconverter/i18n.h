// i18n.h - the words the user reads, in Russian and in English.
//
// A `texts` record holds 34 slots in a fixed order; the screens pick a slot
// by its name in TextSlot. The slots without a name are not shown and stay
// empty.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kd::app {

/// The interface language; any value other than LangEN counts as Russian.
using Lang = int;
inline constexpr Lang LangRU = 0;
inline constexpr Lang LangEN = 1;

/// The shown slots of a `texts` record, by what they say; the value is the
/// slot's place in the record.
enum class TextSlot : size_t {
  StartButton = 1,
  StopButton = 2,
  AddFilesButton = 3,
  ClearListButton = 4,
  MenuButton = 5,
  LanguageHeader = 6,
  RussianEntry = 7,
  EnglishEntry = 8,
  AspectHeader = 9,
  AspectOriginalEntry = 10,
  Aspect4x3Entry = 11,
  Aspect16x9Entry = 12,
  G711FilterHeader = 13,
  OnEntry = 14,  // under both the dark-theme and the G.711 filter header
  DarkThemeHeader = 15,
  SavePath = 16,      // the menu's header and the folder dialog's description
  ChooseFolder = 17,  // the save-path entry while no folder is set
  AboutEntry = 18,
  FileNameColumn = 19,
  SizeColumn = 20,
  StatusColumn = 21,
  ReadyState = 22,
  ErrorState = 23,
  WaitingState = 24,
  ConvertingState = 25,
  EmptyListHint = 27,
  AboutText = 29,  // a format text: the version, then the build date
  OpenFilesTitle = 30,
};

struct texts {
  static constexpr size_t kSlots = 34;
  std::array<std::string_view, kSlots> slot;

  std::string_view operator[](TextSlot name) const { return slot[static_cast<size_t>(name)]; }
};

/// The English record for LangEN, the Russian one for every other value.
const texts& tr(Lang lang);

}  // namespace kd::app
