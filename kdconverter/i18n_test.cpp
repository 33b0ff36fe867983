// i18n_test.cpp - choosing a text record and filling the about text.
#include "kdconverter/i18n.h"

#include <gtest/gtest.h>

#include <string>

#include "kdconverter/ui_state.h"

namespace kd::app {
namespace {

TEST(Tr, EnglishOnlyForLangEN) {
  EXPECT_EQ(tr(LangEN)[TextSlot::StartButton], "Start");
  // The values 2 and -1 check that the fallback covers every other number, not only LangRU.
  for (Lang lang : {LangRU, Lang{2}, Lang{-1}}) {
    SCOPED_TRACE(lang);
    EXPECT_EQ(tr(lang)[TextSlot::StartButton], "Пуск");
  }
}

// Each name reads its own text in both records (the about text has a test
// of its own).
TEST(Tr, EveryNamedSlotHoldsItsText) {
  // The table lists every named slot except the about text, with both records' expected words.
  struct Case {
    TextSlot slot;
    const char* ru;
    const char* en;
  } cases[] = {
      {TextSlot::StartButton, "Пуск", "Start"},
      {TextSlot::StopButton, "Стоп", "Stop"},
      {TextSlot::AddFilesButton, "Добавить файлы", "Add files"},
      {TextSlot::ClearListButton, "Очистить список", "Clear list"},
      {TextSlot::MenuButton, "Меню", "Menu"},
      {TextSlot::LanguageHeader, "Язык", "Language"},
      {TextSlot::RussianEntry, "Русский", "Русский"},
      {TextSlot::EnglishEntry, "English", "English"},
      {TextSlot::AspectHeader, "Соотношение сторон", "Aspect ratio"},
      {TextSlot::AspectOriginalEntry, "Оригинал", "Original"},
      {TextSlot::Aspect4x3Entry, "4:3", "4:3"},
      {TextSlot::Aspect16x9Entry, "16:9", "16:9"},
      {TextSlot::G711FilterHeader, "Фильтр G711", "G711 filter"},
      {TextSlot::OnEntry, "Вкл.", "On"},
      {TextSlot::DarkThemeHeader, "Тёмная тема", "Dark theme"},
      {TextSlot::SavePath, "Путь сохранения", "Save path"},
      {TextSlot::ChooseFolder, "Выбор", "Choose"},
      {TextSlot::AboutEntry, "О программе", "About"},
      {TextSlot::FileNameColumn, "Имя файла", "File name"},
      {TextSlot::SizeColumn, "Размер", "Size"},
      {TextSlot::StatusColumn, "Состояние", "Status"},
      {TextSlot::ReadyState, "Готов", "Ready"},
      {TextSlot::ErrorState, "Ошибка", "Error"},
      {TextSlot::WaitingState, "Ожидание", "Waiting"},
      {TextSlot::ConvertingState, "Конвертация…", "Converting…"},
      {TextSlot::EmptyListHint,
       "Список пуст. Добавьте файлы кнопкой «Добавить файлы» или перетащите их в окно.",
       "The list is empty. Add files with the \"Add files\" button or drag and drop them here."},
      {TextSlot::OpenFilesTitle, "Выберите файлы для конвертации", "Select files to convert"},
  };
  // Tracing by the English text names the failing row, since slot values print only as numbers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.en);
    EXPECT_EQ(tr(LangRU)[c.slot], c.ru);
    EXPECT_EQ(tr(LangEN)[c.slot], c.en);
  }
  // The slots nothing shows stay empty.
  for (size_t unnamed : {0, 26, 28, 31, 32, 33}) {
    SCOPED_TRACE(unnamed);
    EXPECT_EQ(tr(LangRU).slot[unnamed], "");
    EXPECT_EQ(tr(LangEN).slot[unnamed], "");
  }
}

TEST(Tr, AboutTextTakesVersionThenBuildDate) {
  struct Case {
    Lang lang;
    const char* versionLabel;
    const char* buildLabel;
  } cases[] = {
      {LangRU, "\nВерсия: ", "\nСборка: "},
      {LangEN, "\nVersion: ", "\nBuild: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    const std::string about = aboutText(tr(c.lang));
    // The leading newline anchors each label to the start of a line, and the trailing one checks
    // that the value fills the line to its end.
    const std::string versionLine = c.versionLabel + std::string(version) + "\n";
    const std::string buildLine = c.buildLabel + std::string(buildDate) + "\n";
    EXPECT_NE(about.find(versionLine), std::string::npos) << about;
    EXPECT_NE(about.find(buildLine), std::string::npos) << about;
    // No placeholder may be left unfilled.
    EXPECT_EQ(about.find("%s"), std::string::npos) << about;
    // The rest of the slot's text comes through unchanged around the values.
    const std::string_view slot = tr(c.lang)[TextSlot::AboutText];
    // Everything before the first %s and after the last must come through byte for byte.
    const size_t first = slot.find("%s"), last = slot.rfind("%s");
    EXPECT_EQ(about.substr(0, first), slot.substr(0, first));
    EXPECT_TRUE(about.ends_with(slot.substr(last + 2))) << about;
    // Each %s is two characters, so 4 are removed and the two values added. For example, a
    // 100-character slot with a 5-character version and a 10-character build date must give 111,
    // which catches any character added or lost.
    EXPECT_EQ(about.size(), slot.size() - 4 + version.size() + buildDate.size());
    // The text ends on the site line, with no trailing newline.
    EXPECT_NE(about.back(), '\n');
  }
}

}  // namespace
}  // namespace kd::app
