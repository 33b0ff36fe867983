// i18n.cpp - the two text records.
#include "kdconverter/i18n.h"

#ifndef KD_SITE_URL
// This is the default for builds that don't define KD_SITE_URL; string-literal concatenation
// appends it to the about text of both records.
#define KD_SITE_URL "https://kadmira.ru"
#endif

namespace kd::app {

namespace {

// In TextSlot order; the unnamed slots stay empty.
constexpr texts kRussian{{
    "",
    "Пуск",
    "Стоп",
    "Добавить файлы",
    "Очистить список",
    "Меню",
    "Язык",
    "Русский",
    "English",
    "Соотношение сторон",
    "Оригинал",
    "4:3",
    "16:9",
    "Фильтр G711",
    "Вкл.",
    "Тёмная тема",
    "Путь сохранения",
    "Выбор",
    "О программе",
    "Имя файла",
    "Размер",
    "Состояние",
    "Готов",
    "Ошибка",
    "Ожидание",
    "Конвертация…",
    "",
    "Список пуст. Добавьте файлы кнопкой «Добавить файлы» или перетащите их в окно.",
    "",
    "Конвертер видеофайлов с расширением:\n"
    ".H264/.H265 (серия Olvar),\n"
    ".AVI/.RKD (серия Eska) в формат MP4.\n"
    "Исправление аудиодорожки .MP4 (серия Rinda).\n"
    "\n"
    "Версия: %s\n"
    "Сборка: %s\n"
    "\n"
    "Сайт: " KD_SITE_URL,
    "Выберите файлы для конвертации",
    "",
    "",
    "",
}};

// Entries must stay in TextSlot order. The array holds 34 views, so a shorter list would leave the
// trailing slots empty and a longer one would not compile. The two %s in the about text are filled
// in order: the version, then the build date.
constexpr texts kEnglish{{
    "",
    "Start",
    "Stop",
    "Add files",
    "Clear list",
    "Menu",
    "Language",
    "Русский",
    "English",
    "Aspect ratio",
    "Original",
    "4:3",
    "16:9",
    "G711 filter",
    "On",
    "Dark theme",
    "Save path",
    "Choose",
    "About",
    "File name",
    "Size",
    "Status",
    "Ready",
    "Error",
    "Waiting",
    "Converting…",
    "",
    "The list is empty. Add files with the \"Add files\" button or drag and drop them here.",
    "",
    "Video file converter with extension:\n"
    ".H264/.H265 (Olvar-series),\n"
    ".AVI/.RKD (Eska-series) to MP4 format.\n"
    "Audio stream fixing .MP4 (Rinda-series).\n"
    "\n"
    "Version: %s\n"
    "Build: %s\n"
    "\n"
    "Site: " KD_SITE_URL,
    "Select files to convert",
    "",
    "",
    "",
}};

}  // namespace

// Any value other than LangEN, including ones out of range, gets Russian. Both records are
// namespace-scope constants, so the returned reference stays valid for the whole run.
const texts& tr(Lang lang) { return lang == LangEN ? kEnglish : kRussian; }

}  // namespace kd::app
