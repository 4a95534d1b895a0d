/*
 * Builds the system setup window around three table models and a map of button states, and offers
 * the controller small operations on them. The constructor attaches the models before it sizes
 * columns, and enters the action buttons in the map with both flags off, so they start disabled.
 * From then on connectAction and allowAction each set one flag and updateButton combines the two.
 * Drops on the group table are caught by eventFilter, which turns the mouse position into an
 * insertion row for the group model. The panel holds a guarded pointer to the widget lent by
 * putInPanel until takeFromPanel hands it back.
 */
#include "CQuKSystemSetupWindow.h"

#include "SetupTableDelegate.h"
#include "SetupTables.h"
#include "ui_CQuKSystemSetupWindow.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSpinBox>

CQuKSystemSetupWindow::CQuKSystemSetupWindow(QWidget* parent)
    : KvtControllerWindow(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::CQuKSystemSetupWindow>())
{
    m_ui->setupUi(this);
    setObjectName("m_pSystemSetupWindow");

    // The models are children of the window, and the views only refer to them. They are set on the
    // views before the column code below, since a header has no sections to size until its view
    // has a model with columns.
    m_cables = new SetupTextModel(QStringLiteral("cable"), QStringLiteral("Setup_Cable_Column"), this);
    m_groups = new SetupGroupModel(this);
    m_loudspeakers = new SetupLoudspeakerModel(this);
    m_ui->m_pCableTableView->setModel(m_cables);
    m_ui->m_pGroupTableView->setModel(m_groups);
    m_ui->m_pLoudspeakerTableView->setModel(m_loudspeakers);
    for (QTableView* table :
         {static_cast<QTableView*>(m_ui->m_pCableTableView), static_cast<QTableView*>(m_ui->m_pGroupTableView),
          static_cast<QTableView*>(m_ui->m_pLoudspeakerTableView)}) {
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        table->setWordWrap(false);
        table->setTextElideMode(Qt::ElideRight);
        table->setIconSize(QSize(16, 16));
        table->setItemDelegate(new SetupTableDelegate(table));
    }
    QHeaderView* columns = m_ui->m_pLoudspeakerTableView->horizontalHeader();
    columns->setSectionResizeMode(SetupLoudspeakerModel::Loud, QHeaderView::Stretch);
    columns->setSectionResizeMode(SetupLoudspeakerModel::Channel, QHeaderView::Stretch);
    // The switch column is as wide as its title ("ON", "OFF" and "-" are narrower): no column is
    // measured again as the switches come in.
    columns->setSectionResizeMode(SetupLoudspeakerModel::StoredSwitch, QHeaderView::Fixed);
    const QString title =
        m_loudspeakers->headerData(SetupLoudspeakerModel::StoredSwitch, Qt::Horizontal, Qt::DisplayRole).toString();
    // The width is fixed in pixels: a title measuring 60 gives a column of 84.
    columns->resizeSection(SetupLoudspeakerModel::StoredSwitch, columns->fontMetrics().horizontalAdvance(title) + 24);
    columns->setStretchLastSection(false);

    // The stepper is its arrows only: the field beside it shows the number.
    if (auto* text = m_ui->m_pVideoStepper->findChild<QLineEdit*>())
        text->setVisible(false);

    // Groups move by dragging one row between two others.
    QTableView* groups = m_ui->m_pGroupTableView;
    groups->setDragEnabled(true);
    groups->setAcceptDrops(true);
    groups->viewport()->setAcceptDrops(true);
    groups->setDropIndicatorShown(true);
    groups->setDragDropOverwriteMode(false);
    groups->setDragDropMode(QAbstractItemView::DragDrop);
    groups->setDefaultDropAction(Qt::MoveAction);
    // Drop events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the view.
    groups->viewport()->installEventFilter(this);

    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_ui->m_pAddCableButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pDeleteCableButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pEditCableButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pAddGroupButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pDeleteGroupButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pEditGroupButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pCopyGroupButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pInputSettingsButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pAcousticSettingsButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pRemovereplaceButton),
                                    static_cast<QAbstractButton*>(m_ui->m_pDisplayContentButton)}) {
        m_buttons[button] = ButtonState{};
        updateButton(button);
    }
}

// Defined here, where the Ui class is complete, because the unique_ptr must be able to delete it.
CQuKSystemSetupWindow::~CQuKSystemSetupWindow() = default;

bool CQuKSystemSetupWindow::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* groups = m_ui->m_pGroupTableView;
    if (watched != groups->viewport() || event->type() != QEvent::Drop)
        return KvtControllerWindow::eventFilter(watched, event);
    // The gap nearest the drop: above the row under it in its upper half, below it in its lower
    // half; below the last row: past the end.
    auto* drop = static_cast<QDropEvent*>(event);
    const QPoint at = drop->position().toPoint();
    // rowAt gives -1 where there is no row. With rows 20 pixels high, row 2 covers 40 to 59 and
    // its centre is 49: a drop at 45 yields insertion 2, one at 55 yields 3.
    const int row = groups->rowAt(at.y());
    int insertion = -1;
    if (row >= 0) {
        const QRect cell = groups->visualRect(m_groups->index(row, 0));
        insertion = at.y() < cell.center().y() ? row : row + 1;
    }
    if (m_groups->canDropMimeData(drop->mimeData(), Qt::MoveAction, insertion, 0, {}))
        drop->acceptProposedAction();
    else
        drop->ignore();
    m_groups->dropMimeData(drop->mimeData(), Qt::MoveAction, insertion, 0, {});
    // True ends the event here, so the view's own drop handling does not run as well.
    return true;
}

int CQuKSystemSetupWindow::selectedRow(const QAbstractItemView* table)
{
    if (table == nullptr || table->selectionModel() == nullptr)
        return -1;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CQuKSystemSetupWindow::selectRow(QTableView* table, int row)
{
    if (table == nullptr || table->model() == nullptr || table->selectionModel() == nullptr)
        return;
    if (row < 0 || row >= table->model()->rowCount()) {
        // Clearing the selection leaves the view's current index as it was.
        table->selectionModel()->clearSelection();
        return;
    }
    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->scrollTo(table->model()->index(row, 0));
}

void CQuKSystemSetupWindow::connectAction(QAbstractButton* button, std::function<void()> action)
{
    if (button == nullptr)
        return;
    // Connections add up: a second call for the same button would run both actions on one click,
    // so a button is connected once.
    ButtonState& state = m_buttons[button];
    state.connected = true;
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    updateButton(button);
}

bool CQuKSystemSetupWindow::actionConnected(const QAbstractButton* button) const
{
    const auto it = m_buttons.find(button);
    return it != m_buttons.end() && it->second.connected;
}

void CQuKSystemSetupWindow::allowAction(QAbstractButton* button, bool allowed)
{
    if (button == nullptr)
        return;
    m_buttons[button].allowed = allowed;
    updateButton(button);
}

bool CQuKSystemSetupWindow::actionAllowed(const QAbstractButton* button) const
{
    const auto it = m_buttons.find(button);
    return it != m_buttons.end() && it->second.allowed;
}

void CQuKSystemSetupWindow::updateButton(QAbstractButton* button)
{
    // A button not yet in the map gets an entry here with both flags false, and is disabled.
    const ButtonState& state = m_buttons[button];
    button->setEnabled(state.connected && state.allowed);
}

void CQuKSystemSetupWindow::putInPanel(QWidget* content)
{
    if (content == nullptr || content == m_panelContent.data())
        return;
    // The layout gives the widget a new parent inside this window, so the window deletes it too if
    // it is still here at the end.
    m_ui->m_pDrawerLayout->addWidget(content);
    content->show();
    m_panelContent = content;
}

QWidget* CQuKSystemSetupWindow::takeFromPanel()
{
    QWidget* content = m_panelContent.data();
    // Leaving the layout neither changes the widget's parent nor hides it; placing it elsewhere is
    // up to the caller.
    if (content != nullptr)
        m_ui->m_pDrawerLayout->removeWidget(content);
    m_panelContent = nullptr;
    return content;
}
