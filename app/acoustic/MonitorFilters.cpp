// The filter section of the loudspeaker acoustic window: the ten filter buttons, the 26 fields
// and the Q slider, kept in step with the graph. The fields are written from the graph's values
// without committing anything; a commit comes only from a user's edit, goes through the engine
// (which clamps and stores it) and comes back through the graph.
#include "AcousticEditor.h"

#include "CEngineAPI.h"
#include "CQuKEditFieldTextLS.h"
#include "CQuKMonitorWindow.h"
#include "CQuKSystemController.h"
#include "Notifier.h"
#include "ui_CQuKMonitorWindow.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <cmath>

namespace {

// Handed to the engine's edit calls as a local variable, not as this constant, because they take
// the key by non-const reference.
constexpr char kReturn = '\r';
constexpr int kFieldMostChars = 12;

// The widgets of one filter. They belong to the window's ui; a row only points at them, so rows
// are cheap to build anew for each use.
struct FilterRow {
    QAbstractButton* button;
    QLineEdit* freq;
    QLineEdit* gain;
    QLineEdit* q; // none for a shelf
};

// By field tag (selection code - 1).
std::array<FilterRow, 10> Rows(Ui::CQuKMonitorWindow* ui)
{
    // The order is that of the selection codes, with the LF shelves first, while the engine
    // numbers its HF shelves 0 and 1. A row index is therefore not an engine band: go through
    // kvt_graph::BandOfSelection(tag + 1) before an engine call.
    return {{
        {ui->m_pLShelve1, ui->m_pLoudLfShelve1FreqField, ui->m_pLoudLfShelve1GainField, nullptr},
        {ui->m_pLShelve2, ui->m_pLoudLfShelve2FreqField, ui->m_pLoudLfShelve2GainField, nullptr},
        {ui->m_pHShelve3, ui->m_pLoudHfShelve1FreqField, ui->m_pLoudHfShelve1GainField, nullptr},
        {ui->m_pHShelve4, ui->m_pLoudHfShelve2FreqField, ui->m_pLoudHfShelve2GainField, nullptr},
        {ui->m_pNotch1, ui->m_pLoudNotch1FreqField, ui->m_pLoudNotch1GainField, ui->m_pLoudNotch1QField},
        {ui->m_pNotch2, ui->m_pLoudNotch2FreqField, ui->m_pLoudNotch2GainField, ui->m_pLoudNotch2QField},
        {ui->m_pNotch3, ui->m_pLoudNotch3FreqField, ui->m_pLoudNotch3GainField, ui->m_pLoudNotch3QField},
        {ui->m_pNotch4, ui->m_pLoudNotch4FreqField, ui->m_pLoudNotch4GainField, ui->m_pLoudNotch4QField},
        {ui->m_pNotch5, ui->m_pLoudNotch5FreqField, ui->m_pLoudNotch5GainField, ui->m_pLoudNotch5QField},
        {ui->m_pNotch6, ui->m_pLoudNotch6FreqField, ui->m_pLoudNotch6GainField, ui->m_pLoudNotch6QField},
    }};
}

using Text = std::array<char, 256>;

// Gives the field's text in a zeroed buffer, or nullopt above 12 characters. The limit counts
// UTF-16 units and the copy counts UTF-8 bytes, but 12 units make at most 36 bytes, so nothing is
// cut and the text stays NUL-terminated.
std::optional<Text> Typed(const QLineEdit* field)
{
    const QString typed = field->text();
    if (typed.size() > kFieldMostChars)
        return std::nullopt;
    Text text{};
    const QByteArray bytes = typed.toUtf8();
    std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), qsizetype(text.size() - 1)), text.begin());
    return text;
}

// Whether the engine's parser takes the whole text as a number (nothing is stored).
bool WhollyANumber(Text text)
{
    char key = kReturn;
    double value = 0.0;
    // Just the verdict is used and the parsed value is dropped, so one parser can test
    // frequencies, gains and Qs alike. The parser works on this function's own copy of the text.
    return CEngineAPI::Sensitivity_Edited(text.data(), key, value) == 1;
}

} // namespace

QAbstractButton* CQuKAcousticEditor::filterButton(int selection) const
{
    // Codes start at 1 and rows at 0: code 5 is row 4, the first notch. Code 0, or one above 10,
    // gives null, which the caller has to expect.
    if (selection < 1 || selection > 10)
        return nullptr;
    return Rows(m_window->ui())[size_t(selection - 1)].button;
}

// Ties each widget to its handler and gives the graph its hooks. Meant to run once: the
// connections are lambdas, which Qt cannot recognise as duplicates, so a second call would make a
// click act twice.
void CQuKAcousticEditor::connectFilters()
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    const auto rows = Rows(ui);
    for (int tag = 0; tag < 10; ++tag) {
        const FilterRow& row = rows[size_t(tag)];
        connect(row.button, &QAbstractButton::clicked, this, [this, tag] { filterClick(tag + 1); });
        for (QLineEdit* field : {row.freq, row.gain, row.q}) {
            if (field == nullptr)
                continue;
            m_fieldTags.insert(field, tag);
            field->installEventFilter(this);
            // The fields of a row share one tag, which names the filter; the handler chosen here
            // is what tells frequency, gain and Q apart.
            void (CQuKAcousticEditor::*commit)(QLineEdit*) = field == row.freq ? &CQuKAcousticEditor::editFieldsMonitor
                : field == row.gain                                            ? &CQuKAcousticEditor::editGainMonitor
                                                                               : &CQuKAcousticEditor::editQMonitor;
            connect(field, &QLineEdit::editingFinished, this, [this, field, commit] {
                if (!field->isModified())
                    return; // written from the graph: nothing to commit
                // editingFinished comes on Return and again when the focus leaves. Clearing the
                // mark before the commit keeps the second signal from sending the same text again.
                field->setModified(false);
                (this->*commit)(field);
            });
        }
    }
    // The callback is registered through a static function and may outlive this editor. The
    // QPointer turns null with the editor, so a late click in a field does nothing.
    QPointer<CQuKAcousticEditor> self(this);
    CQuKEditFieldTextLS::SetSelectNotchDownLS([self](CQuKEditFieldText* field) {
        if (self)
            self->selectNotchDownLS(field);
    });
    connect(ui->m_pQValueMonitor, &QSlider::valueChanged, this, [this] { qSliderMonitorAction(); });
    connect(&KvtNotifier::instance(), &KvtNotifier::notification, this, [this](const QString& name) {
        if (name == QLatin1String("Loudspeaker"))
            updateValuesLoudspeaker();
        else if (name == QLatin1String("MouseDownLoudSpeaker"))
            mousedownLoudspeaker();
    });

    CQuKLoudspeakerView::Hooks hooks;
    hooks.setFilter = [this](int band, int hz, double dB, double q) {
        job([band, hz, dB, q] { CEngineAPI::SetFilterValues(band, hz, dB, q); });
    };
    hooks.wantResponse = [this] {
        // Shared by the work and its completion, so it lives until both are done. It must have the
        // full 65537 values because the engine writes the whole response into it, although the
        // curve uses only the bins below 16384.
        auto response = std::make_shared<std::vector<double>>(size_t(kvt_graph::kResponseValues), 0.0);
        job([response] { CEngineAPI::GetResponseData(response->data()); },
            [this, response] { view()->setResponse(*response); });
    };
    hooks.mouseDown = [this](int band) {
        KvtNotifier::instance().post(QStringLiteral("MouseDownLoudSpeaker"));
        if (band == 5)
            setTopState(); // the desktop notch taken by hand
        loudspeakerDown();
        if (!demo())
            job([] { CEngineAPI::SetSetupChanged(); });
    };
    hooks.dragged = [this] { m_controller->setShouldAskForSave(true); };
    hooks.valuesChanged = [] { KvtNotifier::instance().post(QStringLiteral("Loudspeaker")); };
    view()->setHooks(std::move(hooks));
}

// The slider counts tenths: a Q of 4.26 sets it to 43, which qSliderValue reads back as 4.3. Its
// signals are blocked, since valueChanged would run qSliderMonitorAction and send the Q as if the
// user had moved the slider.
void CQuKAcousticEditor::setQSlider(double q)
{
    const QSignalBlocker block(m_window->ui()->m_pQValueMonitor);
    m_window->ui()->m_pQValueMonitor->setValue(int(std::lround(q * 10.0)));
}

double CQuKAcousticEditor::qSliderValue() const { return m_window->ui()->m_pQValueMonitor->value() / 10.0; }

void CQuKAcousticEditor::selectFilterButtons(int selection)
{
    const auto rows = Rows(m_window->ui());
    for (int tag = 0; tag < 10; ++tag)
        rows[size_t(tag)].button->setChecked(tag + 1 == selection);
}

// Selects the filter in the buttons and in the graph, then brings the Q slider into line. A shelf
// has no Q, so the slider is disabled for it and keeps its old position.
void CQuKAcousticEditor::filterClick(int selection)
{
    selectFilterButtons(selection);
    view()->setSelectedNotch(selection);
    const int band = kvt_graph::BandOfSelection(selection);
    const bool notch = kvt_graph::IsNotch(band);
    m_window->ui()->m_pQValueMonitor->setEnabled(notch);
    if (notch)
        setQSlider(view()->band(band).q);
}

void CQuKAcousticEditor::selectNotchDownLS(QLineEdit* field)
{
    const int tag = fieldTag(field);
    if (tag < 0 || tag > 9)
        return;
    const int selection = tag + 1;
    selectFilterButtons(selection);
    view()->setSelectedNotch(selection);
    const bool notch = selection >= 5;
    m_window->ui()->m_pQValueMonitor->setEnabled(notch);
    // The Q comes from the field's text here, not from the graph as in filterClick. Selections
    // from 5 up have a Q field, so the pointer is not null; text that is no number reads as 0.
    if (notch)
        setQSlider(Rows(m_window->ui())[size_t(tag)].q->text().toDouble());
}

// Copies the graph's values into the fields without asking the engine. setText also clears a
// field's modified mark, so the commit handlers ignore what is written here and a refused typing
// is replaced without being sent.
void CQuKAcousticEditor::updateValuesLoudspeaker()
{
    Ui::CQuKMonitorWindow* ui = m_window->ui();
    const auto rows = Rows(ui);
    CQuKLoudspeakerView* graph = view();
    for (int tag = 0; tag < 10; ++tag) {
        const int band = kvt_graph::BandOfSelection(tag + 1);
        // On a two-way, bands 8 and 9 are passed over and their fields keep their text. The loop
        // goes on instead of ending because it runs in selection order, not band order.
        if (band >= kvt_graph::BandCount(graph->threeWay()))
            continue;
        const CQuKLoudspeakerView::BandValues v = graph->band(band);
        const FilterRow& row = rows[size_t(tag)];
        row.freq->setText(QString::asprintf("%.0f", double(v.hz)));
        row.gain->setText(QString::asprintf("%.1f", v.dB));
        if (row.q != nullptr)
            row.q->setText(QString::asprintf("%.1f", v.q));
    }
    const int selection = graph->selectedNotch();
    if (selection >= 1 && selection <= 4) {
        selectFilterButtons(selection);
        ui->m_pQValueMonitor->setEnabled(false);
    } else if (selection >= 5 && selection <= 10) {
        selectFilterButtons(selection);
        ui->m_pQValueMonitor->setEnabled(true);
        setQSlider(graph->band(kvt_graph::BandOfSelection(selection)).q);
    }
    // A one-time request: the buttons and the slider are repainted at once, then the flag is
    // cleared so later updates leave painting to Qt.
    if (m_bRefreshButtons) {
        for (const FilterRow& row : rows)
            row.button->repaint();
        ui->m_pQValueMonitor->repaint();
        m_bRefreshButtons = false;
    }
}

void CQuKAcousticEditor::setTopState() { m_window->ui()->m_pTopCompensation->setChecked(false); }

// Does nothing when the placement is already 3, so repeated edits do not change the compensation
// again. The test reads the item's data while the change sets its index, so the item with data 3
// must also stand fourth in the menu.
void CQuKAcousticEditor::manualEqFirst()
{
    QComboBox* placement = m_window->ui()->m_pPresetTypeMonitor;
    if (placement->currentData().toInt() == 3)
        return;
    placement->setCurrentIndex(3);
    changeCompensation(nullptr);
}

void CQuKAcousticEditor::mousedownLoudspeaker()
{
    if (!isOpen())
        return;
    markNew();
    manualEqFirst(); // any drag on the graph makes the placement manual EQ
}

// Reads the bands on the worker and hands them to the graph on the GUI thread. The list ends at
// the first band the engine refuses, so it may hold fewer than ten. `then` runs once the graph has
// the new values.
void CQuKAcousticEditor::reloadBands(std::function<void()> then)
{
    auto bands = std::make_shared<std::vector<CQuKLoudspeakerView::BandValues>>();
    job(
        [bands] {
            for (int band = 0; band < kvt_graph::kBands; ++band) {
                int hz = 0;
                double dB = 0.0, q = 0.0;
                if (!CEngineAPI::GetAllMonFilterValues(band, hz, dB, q))
                    break;
                bands->push_back({hz, dB, q});
            }
        },
        [this, bands, then = std::move(then)] {
            view()->setNotchImage(*bands);
            if (then)
                then();
        });
}

void CQuKAcousticEditor::editFieldsMonitor(QLineEdit* field)
{
    int tag = fieldTag(field);
    if (tag < 0)
        tag = m_EditedFieldValue;
    const std::optional<Text> text = Typed(field);
    auto ok = std::make_shared<bool>(false);
    if (text)
        job([text, ok] { *ok = WhollyANumber(*text); });
    // An empty job queued behind the test, so its completion finds the answer ready without
    // blocking the window. When the text was too long no test was queued and `ok` is still false,
    // which takes the same refusal path.
    job({}, [this, tag, text, ok] {
        if (!*ok) {
            updateValuesLoudspeaker(); // not a number: nothing sent, the field rewritten
            return;
        }
        m_controller->setShouldAskForSave(true);
        manualEqFirst();
        const int band = kvt_graph::BandOfSelection(tag + 1);
        m_EditedFieldValue = tag;
        if (tag == 4)
            setTopState();
        job([text, band] {
            // Captures of a non-mutable lambda are const, and the engine wants a writable buffer,
            // hence the copy.
            Text copy = *text;
            char key = kReturn;
            CEngineAPI::FrequencyEdited(copy.data(), band, key);
        });
        reloadBands();
        markNew();
    });
}

void CQuKAcousticEditor::editGainMonitor(QLineEdit* field)
{
    int tag = fieldTag(field);
    if (tag < 0)
        tag = m_sGainMonitorValue;
    const std::optional<Text> text = Typed(field);
    auto ok = std::make_shared<bool>(false);
    if (text)
        job([text, ok] { *ok = WhollyANumber(*text); });
    job({}, [this, tag, text, ok] {
        if (!*ok) {
            updateValuesLoudspeaker();
            return;
        }
        m_controller->setShouldAskForSave(true);
        manualEqFirst();
        const int band = kvt_graph::BandOfSelection(tag + 1);
        m_sGainMonitorValue = tag;
        if (tag == 4)
            setTopState();
        job([text, band] {
            Text copy = *text;
            char key = kReturn;
            CEngineAPI::GainEdited(copy.data(), band, key);
        });
        // changeModified waits for the reload, so it runs when the graph already holds the gain as
        // the engine stored it.
        reloadBands([this] {
            markNew();
            changeModified();
        });
    });
}

void CQuKAcousticEditor::editQMonitor(QLineEdit* field)
{
    int tag = fieldTag(field);
    // Tags 0 to 3 are shelves, which have no Q. For them, and for a field without a tag, the last
    // notch whose Q was edited is taken.
    if (tag < 4 || tag > 9)
        tag = m_sQMonitorFieldValue;
    const std::optional<Text> text = Typed(field);
    auto ok = std::make_shared<bool>(false);
    if (text)
        job([text, ok] { *ok = WhollyANumber(*text); });
    // Taken now, because the completions below run later, when the member may have changed.
    const bool dontUpdate = m_bDontUpdate;
    job({}, [this, tag, text, ok, dontUpdate, field] {
        if (!*ok) {
            updateValuesLoudspeaker();
            return;
        }
        m_controller->setShouldAskForSave(true);
        const int band = kvt_graph::BandOfSelection(tag + 1);
        m_sQMonitorFieldValue = tag;
        if (tag == 4 && !dontUpdate)
            setTopState();
        auto q = std::make_shared<Text>();
        auto values = std::make_shared<CQuKLoudspeakerView::BandValues>();
        job(
            [text, band, q, values] {
                Text copy = *text;
                char key = kReturn;
                CEngineAPI::QEdited(copy.data(), band, key);
                Text hz{}, dB{};
                // Both forms are read back after the edit: the text goes into the field and the
                // slider, the numbers into the graph, so all three show what the engine kept
                // rather than what was typed.
                CEngineAPI::GetFilterStr(band, hz.data(), dB.data(), q->data());
                CEngineAPI::GetAllMonFilterValues(band, values->hz, values->dB, values->q);
            },
            [this, band, q, values, dontUpdate, field] {
                const QString shown = QString::fromUtf8(q->data());
                setQSlider(shown.toDouble());
                view()->setNotch(band, values->hz, values->dB, values->q);
                field->setText(shown);
                if (!dontUpdate)
                    view()->update();
                markNew();
                if (!dontUpdate)
                    changeModified();
            });
    });
}

void CQuKAcousticEditor::qSliderMonitorAction()
{
    const double wanted = std::clamp(qSliderValue(), 1.0, 13.0);
    m_controller->setShouldAskForSave(true);
    // For a notch at 6000 Hz the floor is 2 pi 6000 / 24000, about 1.57, so a slider moved to 1.0
    // comes back as 1.57 and is set to 1.6. A result of 0 or less leaves the Q field untouched and
    // the slider at the wanted value.
    const double kept = view()->updateQ(wanted); // raised to the notch's floor, and sent
    const int selection = view()->selectedNotch();
    if (kept > 0.0) {
        setQSlider(kept);
        if (QLineEdit* q = Rows(m_window->ui())[size_t(selection - 1)].q)
            q->setText(QString::asprintf("%.1f", kept));
        if (selection == 5)
            setTopState();
    } else {
        setQSlider(wanted);
    }
    markNew();
    m_bMonitorQAction = true;
    m_window->ui()->m_pQValueMonitor->update();
}
