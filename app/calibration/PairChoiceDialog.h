// What the stereo-pair and cancel-mode dialogs of Calculate share: two lists of loudspeakers
// online to choose a pair from (filled by the engine's list walk), one alert sheet at a time, and
// the support-folder file written from the measurements' description.
#pragma once

#include "StereoPairFiles.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CQuKTunevoController;
class QComboBox;
class QObject;
class QWidget;

// Both lists emptied down to their first item, "Select".
void ResetChoiceLists(QComboBox* first, QComboBox* second);

// The labels added to both lists, each list then back on "Select".
void FillChoiceLists(QComboBox* first, QComboBox* second, const std::vector<std::string>& labels);

// The engine's list walk from its first loudspeaker on: `next` reads one entry into `text` and
// `channels` (buffers of the engine's label size) and answers false at the list's end. Empty labels
// are left out; the walk stops after 256 entries. Runs in an EngineWorker job (under EngineLock).
std::vector<std::string> WalkChoiceLabels(const std::function<bool(char* text, char* channels)>& next);

// Shows the sheet `key` on `window` unless the dialog `owner` has one up (`up`, set while it
// is): its OK puts `reset` (if any) back on "Select" and lets `tunevo` show a lost-loudspeaker
// sheet held meanwhile. Answers whether it was shown.
bool ShowChoiceSheet(QObject* owner, bool& up, QWidget* window, const char* key, QComboBox* reset,
                     CQuKTunevoController* tunevo);

// Writes `name` in `folder` (the support folder; nothing when empty) with the lines `choose` takes
// from the measurements' description, an empty file when that cannot be read; what fails is told
// on std::cerr. Answers whether chosen lines were written.
bool WriteChosenLines(const std::string& folder, const char* name,
                      const std::function<calibration::ChosenLines(std::string_view marovi)>& choose);
