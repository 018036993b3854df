// Takes the process locale from the environment before any test runs, as
// the program's QApplication does, so a run under LC_ALL=de_DE.UTF-8 shows
// anything that depends on the locale (decimal comma, character classes).
#include <clocale>

namespace {
const bool kLocaleApplied = std::setlocale(LC_ALL, "") != nullptr;
}  // namespace
