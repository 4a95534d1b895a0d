/*
 * Serves dialogs in which a pair of loudspeakers is chosen, and keeps no state of its own between
 * calls. Labels travel as plain strings from the engine walk to the two boxes, where
 * ResetChoiceLists() makes "Select" item 0, so index 0 means no choice. The caller owns the boxes
 * and the flag that holds back a second sheet.
 */
#include "PairChoiceDialog.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKTunevoController.h"
#include "CalibrationPaths.h"
#include "SafeFile.h"

#include <QComboBox>
#include <QPointer>

#include <iostream>

using namespace calibration;

namespace {
constexpr int kLabelSize = 304;
constexpr int kMostWalkSteps = 256;
constexpr std::size_t kMostDescriptionBytes = 4u << 20;
constexpr const char* kSelect = "Select";
} // namespace

void ResetChoiceLists(QComboBox* first, QComboBox* second)
{
    for (QComboBox* box : {first, second}) {
        box->clear();
        box->addItem(QString::fromLatin1(kSelect));
    }
}

void FillChoiceLists(QComboBox* first, QComboBox* second, const std::vector<std::string>& labels)
{
    // Labels are appended, so ResetChoiceLists() has to come first; without it the former ones
    // would stay.
    for (QComboBox* box : {first, second}) {
        for (const std::string& t : labels)
            box->addItem(QString::fromStdString(t));
        box->setCurrentIndex(0);
    }
}

std::vector<std::string> WalkChoiceLabels(const std::function<bool(char* text, char* channels)>& next)
{
    std::vector<std::string> texts;
    CEngineAPI::SetCurrentID(0);
    CEngineAPI::ClearAddedTable();
    char text[kLabelSize] = "", channels[kLabelSize] = "";
    for (int step = 0; step < kMostWalkSteps && next(text, channels); ++step) {
        text[kLabelSize - 1] = '\0';
        if (text[0] != '\0')
            texts.emplace_back(text);
        // Emptied so that an entry for which `next` writes no text is skipped, not added again
        // under the former label.
        text[0] = '\0';
    }
    return texts;
}

bool ShowChoiceSheet(QObject* owner, bool& up, QWidget* window, const char* key, QComboBox* reset,
                     CQuKTunevoController* tunevo)
{
    if (up)
        return false;
    up = true;
    QPointer<QObject> self(owner);
    QPointer<QComboBox> box(reset);
    // The answer comes later: `up` is held by reference and touched only while `owner` lives, so
    // it has to be part of `owner`; `tunevo` must outlive the sheet.
    ShowAlertSheet(window, {"KVT", key, "OK_String"}, [self, &up, box, tunevo](int) {
        if (!self)
            return;
        up = false;
        if (box)
            box->setCurrentIndex(0);
        tunevo->putLoudspeakerLostSheet();
    });
    return true;
}

bool WriteChosenLines(const std::string& folder, const char* name,
                      const std::function<ChosenLines(std::string_view marovi)>& choose)
{
    if (folder.empty())
        return false;
    std::vector<uint8_t> bytes;
    const std::string marovi = folder + kMaroviFile;
    if (KvtReadRegularFile(marovi.c_str(), kMostDescriptionBytes, bytes) != KvtReadResult::Ok)
        std::cerr << "KVT: " << marovi << " cannot be read; \"" << name << "\" is written empty\n";
    // Runs after a failed read too, so that the file of an earlier choice is replaced.
    const ChosenLines lines = choose(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (lines.damaged > 0)
        std::cerr << "KVT: " << lines.damaged << " damaged lines of " << marovi << " were left out\n";
    const std::string path = folder + name;
    // A file written without a chosen line also answers false.
    if (KvtSafeWriteFile(path, lines.text.data(), lines.text.size()))
        return lines.written;
    std::cerr << "KVT: " << path << " cannot be written\n";
    return false;
}
