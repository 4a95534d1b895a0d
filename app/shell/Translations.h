// The application's texts: the English translation of the text keys, compiled into
// <installation share folder>/translations/kvt_en.qm.
#pragma once

// Installs the translation in the application; false, with a line on standard error, when the
// file is missing (the keys themselves are then shown).
bool InstallTranslations();
